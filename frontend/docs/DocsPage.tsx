// The full-window help: the chapter list with its search box on the left, a chapter or the results on the right.
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import CloseIcon from '@mui/icons-material/Close';
import SearchIcon from '@mui/icons-material/Search';
import {
  Box,
  IconButton,
  InputAdornment,
  List,
  ListItemButton,
  ListItemIcon,
  ListItemText,
  TextField,
  Tooltip,
  Typography,
} from '@mui/material';
import { useEffect, useMemo, useState } from 'react';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { useLayoutStore } from '../base/layoutStore';
import { WindowControls } from '../base/WindowControls';
import { DocChapter } from './DocBlocks';
import { docChapters, type DocChapterId } from './docChapters';
import { searchDocs, type DocSearchResult } from './docSearch';

// Three window buttons of 46 px stay clickable at the top right corner.
const WINDOW_BUTTONS_WIDTH = 138;

function Header() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  return (
    <Box
      sx={{
        position: 'relative',
        height: 48,
        flexShrink: 0,
        bgcolor: 'background.paper',
        borderBottom: 1,
        borderColor: 'divider',
        px: '8px',
        display: 'flex',
        alignItems: 'center',
        gap: '4px',
      }}
    >
      <Box
        {...{ [DRAG_REGION_ATTR]: '' }}
        data-testid="docs-drag-region"
        sx={{ position: 'absolute', top: 0, bottom: 0, left: 0, right: WINDOW_BUTTONS_WIDTH }}
      />
      <Tooltip title="返回">
        <IconButton aria-label="返回" size="small" onClick={() => setCurrentPage('welcome')} sx={{ zIndex: 1 }}>
          <ArrowBackIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 20, height: 20, objectFit: 'contain' }} />
      <Typography variant="subtitle1" sx={{ fontWeight: 600 }}>
        帮助文档
      </Typography>
    </Box>
  );
}

function SearchBox({ query, onChange }: { query: string; onChange(q: string): void }) {
  return (
    <Box sx={{ p: '4px', borderBottom: 1, borderColor: 'divider' }}>
      <TextField
        size="small"
        fullWidth
        placeholder="搜索文档..."
        value={query}
        onChange={(e) => onChange(e.target.value)}
        slotProps={{
          htmlInput: { 'aria-label': '搜索文档' },
          input: {
            sx: { height: 32, fontSize: '0.8125rem' },
            startAdornment: (
              <InputAdornment position="start">
                <SearchIcon sx={{ fontSize: 16, color: 'text.disabled' }} />
              </InputAdornment>
            ),
            endAdornment: query ? (
              <InputAdornment position="end">
                <IconButton aria-label="清除搜索" size="small" edge="end" onClick={() => onChange('')}>
                  <CloseIcon sx={{ fontSize: 14 }} />
                </IconButton>
              </InputAdornment>
            ) : undefined,
          },
        }}
      />
    </Box>
  );
}

function ChapterList({
  results,
  active,
  onChoose,
}: {
  results: DocSearchResult[] | null;
  active: DocChapterId;
  onChoose(id: DocChapterId): void;
}) {
  const shown = results ? docChapters.filter((c) => results.some((r) => r.sectionId === c.id)) : docChapters;
  if (shown.length === 0)
    return (
      <Typography variant="body2" sx={{ color: 'text.disabled', textAlign: 'center', p: '8px' }}>
        无匹配章节
      </Typography>
    );
  return (
    <List dense disablePadding aria-label="章节">
      {shown.map((c) => (
        <ListItemButton
          key={c.id}
          selected={!results && c.id === active}
          onClick={() => onChoose(c.id)}
          sx={{ py: '6px' }}
        >
          <ListItemIcon sx={{ minWidth: 36 }}>{c.icon}</ListItemIcon>
          <ListItemText primary={c.label} slotProps={{ primary: { sx: { fontSize: '0.875rem' } } }} />
        </ListItemButton>
      ))}
    </List>
  );
}

function SearchResults({
  query,
  results,
  onChoose,
}: {
  query: string;
  results: DocSearchResult[];
  onChoose(id: DocChapterId): void;
}) {
  return (
    <Box data-testid="doc-search-results">
      <Typography variant="h6" sx={{ fontWeight: 700, mb: '8px' }}>
        搜索结果
      </Typography>
      {results.length === 0 ? (
        <Box sx={{ border: 1, borderColor: 'divider', borderRadius: '4px', p: '12px', textAlign: 'center' }}>
          <SearchIcon sx={{ fontSize: 40, opacity: 0.4 }} />
          <Typography variant="body2">{'未找到与「' + query + '」相关的内容'}</Typography>
          <Typography variant="caption" sx={{ color: 'text.disabled' }}>
            试试其他关键词
          </Typography>
        </Box>
      ) : (
        <>
          <Typography variant="body2" sx={{ color: 'text.secondary', mb: '8px' }}>
            {'找到 ' + results.length + ' 个匹配章节'}
          </Typography>
          <Box sx={{ display: 'flex', flexDirection: 'column', gap: '4px' }}>
            {results.map((r) => (
              <Box
                key={r.sectionId}
                role="button"
                tabIndex={0}
                data-testid="doc-search-result"
                onClick={() => onChoose(r.sectionId)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter' || e.key === ' ') {
                    e.preventDefault();
                    onChoose(r.sectionId);
                  }
                }}
                sx={{
                  border: 1,
                  borderColor: 'divider',
                  borderRadius: '4px',
                  p: '6px',
                  cursor: 'pointer',
                  transition: 'all 0.15s',
                  '&:hover': { bgcolor: 'action.hover', borderColor: 'primary.main' },
                }}
              >
                <Box sx={{ display: 'flex', alignItems: 'center', gap: '6px', color: 'primary.main' }}>
                  {docChapters.find((c) => c.id === r.sectionId)!.icon}
                  <Typography variant="body2" sx={{ fontWeight: 600, color: 'primary.main' }}>
                    {r.sectionLabel}
                  </Typography>
                </Box>
                <Typography
                  variant="caption"
                  component="div"
                  sx={{ fontSize: '0.75rem', color: 'text.secondary', lineHeight: 1.5 }}
                >
                  {r.snippet}
                </Typography>
              </Box>
            ))}
          </Box>
        </>
      )}
    </Box>
  );
}

export function DocsPage() {
  // Both live only as long as the page: every opening starts at the first chapter with an empty search.
  const [active, setActive] = useState<DocChapterId>('welcome');
  const [query, setQuery] = useState('');
  // Opened again while still sliding out, the page is the same instance: start it afresh all the same.
  const currentPage = useLayoutStore((s) => s.currentPage);
  useEffect(() => {
    if (currentPage !== 'docs') return;
    setActive('welcome');
    setQuery('');
  }, [currentPage]);
  const results = useMemo(() => searchDocs(query), [query]);
  const choose = (id: DocChapterId) => {
    setActive(id);
    setQuery('');
  };
  return (
    <Box
      data-testid="docs-page"
      sx={{
        position: 'relative',
        width: '100%',
        height: '100%',
        bgcolor: 'background.default',
        color: 'text.primary',
        display: 'flex',
        flexDirection: 'column',
      }}
    >
      <WindowControls absolute />
      <Header />
      <Box sx={{ flex: 1, minHeight: 0, display: 'flex' }}>
        <Box
          sx={{
            width: 220,
            flexShrink: 0,
            bgcolor: 'background.paper',
            borderRight: 1,
            borderColor: 'divider',
            overflow: 'auto',
          }}
        >
          <SearchBox query={query} onChange={setQuery} />
          <ChapterList results={results} active={active} onChoose={choose} />
        </Box>
        {/* A new chapter, or the switch to results, starts at the top. */}
        <Box key={results ? 'results' : active} sx={{ flex: 1, minWidth: 0, overflow: 'auto', p: '16px' }}>
          <Box sx={{ maxWidth: 800, userSelect: 'text' }}>
            {results ? <SearchResults query={query} results={results} onChoose={choose} /> : <DocChapter id={active} />}
          </Box>
        </Box>
      </Box>
    </Box>
  );
}
