// The five kinds of block a help chapter is made of, and the chapter drawn from its data.
import { Box, Typography } from '@mui/material';
import type { ReactNode } from 'react';
import { DocCredits, ProductHead } from './Credits';
import { chapterTitle, type DocChapterId } from './docChapters';
import { docContent, type DocBlock } from './docContent';

export function DocChapterTitle({ children }: { children: ReactNode }) {
  return (
    <Typography variant="h6" sx={{ fontWeight: 700, color: 'text.primary', mb: '8px' }}>
      {children}
    </Typography>
  );
}

export function DocSectionHeading({ children }: { children: ReactNode }) {
  return (
    <Typography variant="subtitle1" sx={{ fontWeight: 600, mt: '12px', mb: '6px' }}>
      {children}
    </Typography>
  );
}

export function DocParagraph({ children }: { children: ReactNode }) {
  return (
    <Typography variant="body2" sx={{ color: 'text.secondary', lineHeight: 1.8, mb: '6px' }}>
      {children}
    </Typography>
  );
}

export function DocTip({ children }: { children: ReactNode }) {
  return (
    <Box
      sx={{
        border: 1,
        borderColor: 'divider',
        borderLeft: '3px solid',
        borderLeftColor: 'primary.main',
        borderRadius: '4px',
        bgcolor: 'action.hover',
        p: '6px',
        mb: '8px',
      }}
    >
      <Typography sx={{ fontSize: '0.8125rem', color: 'text.secondary', lineHeight: 1.7 }}>💡 {children}</Typography>
    </Box>
  );
}

const cellSx = { px: '10px', py: '6px', borderBottom: 1, borderColor: 'divider', textAlign: 'left' } as const;

export function DocTable({ headers, rows }: { headers: string[]; rows: string[][] }) {
  return (
    <Box sx={{ border: 1, borderColor: 'divider', borderRadius: '4px', overflow: 'hidden', mb: '8px' }}>
      <Box component="table" sx={{ width: '100%', borderCollapse: 'collapse', fontSize: '0.8125rem' }}>
        <Box component="thead" sx={{ bgcolor: 'action.hover' }}>
          <tr>
            {headers.map((text) => (
              <Box component="th" key={text} sx={{ ...cellSx, fontWeight: 600, color: 'text.primary' }}>
                {text}
              </Box>
            ))}
          </tr>
        </Box>
        <tbody>
          {rows.map((row, i) => (
            <Box component="tr" key={i} sx={{ color: 'text.secondary', '&:hover': { bgcolor: 'action.hover' } }}>
              {row.map((text, j) => (
                <Box component="td" key={j} sx={cellSx}>
                  {text}
                </Box>
              ))}
            </Box>
          ))}
        </tbody>
      </Box>
    </Box>
  );
}

function Block({ block }: { block: DocBlock }) {
  switch (block.kind) {
    case 'heading':
      return <DocSectionHeading>{block.text}</DocSectionHeading>;
    case 'paragraph':
      return <DocParagraph>{block.text}</DocParagraph>;
    case 'tip':
      return <DocTip>{block.text}</DocTip>;
    case 'table':
      return <DocTable headers={block.headers} rows={block.rows} />;
    case 'productHead':
      return <ProductHead />;
    case 'credits':
      return <DocCredits />;
  }
}

export function DocChapter({ id }: { id: DocChapterId }) {
  return (
    <Box data-testid={`doc-chapter-${id}`}>
      <DocChapterTitle>{chapterTitle(id)}</DocChapterTitle>
      {docContent[id].map((block, i) => (
        <Block key={i} block={block} />
      ))}
    </Box>
  );
}
