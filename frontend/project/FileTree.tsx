// The project panel: the project's file tree with its entry and empty-area menus, the inline inputs for new
// entries and renaming, and the confirmation before a deletion. Its state is held by the left sidebar
// (`useFileTreeParts`), so it survives switching to another panel and back.
import AddCircleOutlineIcon from '@mui/icons-material/AddCircleOutlineOutlined';
import CodeIcon from '@mui/icons-material/Code';
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import ContentCutIcon from '@mui/icons-material/ContentCut';
import ContentPasteIcon from '@mui/icons-material/ContentPaste';
import CreateNewFolderIcon from '@mui/icons-material/CreateNewFolderOutlined';
import CssIcon from '@mui/icons-material/Css';
import DataObjectIcon from '@mui/icons-material/DataObject';
import DeleteIcon from '@mui/icons-material/DeleteOutlined';
import DescriptionIcon from '@mui/icons-material/DescriptionOutlined';
import EditIcon from '@mui/icons-material/EditOutlined';
import FolderIcon from '@mui/icons-material/FolderOutlined';
import HtmlIcon from '@mui/icons-material/Html';
import ImageIcon from '@mui/icons-material/ImageOutlined';
import LinkIcon from '@mui/icons-material/LinkOutlined';
import NoteAddIcon from '@mui/icons-material/NoteAddOutlined';
import SettingsIcon from '@mui/icons-material/SettingsOutlined';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import {
  Box,
  Button,
  Dialog,
  DialogActions,
  DialogContent,
  DialogContentText,
  DialogTitle,
  Typography,
} from '@mui/material';
import { useCallback, useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useAiChatStore } from '../ai/aiChatStore';
import { ContextMenu, type ContextMenuItem, type MenuPosition } from '../base/ContextMenu';
import { useLayoutStore } from '../base/layoutStore';
import { isStdlibPath } from '../base/stdlibPaths';
import { joinRelative, parentOf, stemLength } from './paths';
import { useProjectStore, type FileNode } from './projectStore';

export interface PendingEntry {
  parentId: string;
  type: 'file' | 'folder';
}

const isFolder = (node: FileNode) => Array.isArray(node.children);
const FOLDER_COLOR = '#dcb67a';
const PLAIN_COLOR = '#858585';

function folderIds(nodes: FileNode[], into = new Set<string>()): Set<string> {
  for (const n of nodes) {
    if (n.children) {
      into.add(n.id);
      folderIds(n.children, into);
    }
  }
  return into;
}

// The component state of the tree, kept by the left sidebar for as long as the editor page stands.
export function useFileTreeParts() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const fileTree = useProjectStore((s) => s.fileTree);
  const [contextEntry, setContextEntry] = useState<{ node: FileNode; position: MenuPosition } | null>(null);
  const [blankMenu, setBlankMenu] = useState<MenuPosition | null>(null);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [pending, setPending] = useState<PendingEntry | null>(null);
  const [toDelete, setToDelete] = useState<FileNode | null>(null);
  const [expanded, setExpanded] = useState<string[]>([]);

  useEffect(() => {
    if (path !== null) void useProjectStore.getState().loadFileTree(path);
  }, [path]);

  // The name input of a new entry, in its folder opened.
  const startNew = useCallback((parentId: string, type: PendingEntry['type']) => {
    setPending({ parentId, type });
    if (parentId) setExpanded((ids) => (ids.includes(parentId) ? ids : [...ids, parentId]));
  }, []);

  // A new entry asked for from outside the tree (a key press) opens its name input as the tree's menus do.
  const request = useProjectStore((s) => s.newEntryRequest);
  useEffect(() => {
    if (request === null) return;
    useProjectStore.getState().requestNewEntry(null);
    startNew(request.parentId, request.type);
  }, [request, startNew]);

  useEffect(() => {
    if (fileTree.length === 0) return;
    const folders = folderIds(fileTree);
    setExpanded((ids) => (ids.every((id) => folders.has(id)) ? ids : ids.filter((id) => folders.has(id))));
  }, [fileTree]);

  return {
    contextEntry,
    setContextEntry,
    blankMenu,
    setBlankMenu,
    renamingId,
    setRenamingId,
    pending,
    setPending,
    startNew,
    toDelete,
    setToDelete,
    expanded,
    setExpanded,
  };
}

export type FileTreeParts = ReturnType<typeof useFileTreeParts>;

export function fileIcon(label: string): ReactNode {
  const dot = label.lastIndexOf('.');
  const ext = (dot < 0 ? label : label.slice(dot + 1)).toLowerCase();
  const glyph = (Icon: typeof CodeIcon, color: string) => (
    <Icon sx={{ fontSize: 16, color, mr: '4px', flexShrink: 0 }} />
  );
  switch (ext) {
    case 'vx':
      return (
        <Box
          component="img"
          src="/od.png"
          alt=""
          sx={{ width: 16, height: 16, objectFit: 'contain', mr: '4px', flexShrink: 0 }}
        />
      );
    case 'tsx':
    case 'jsx':
      return glyph(CodeIcon, '#61dafb');
    case 'ts':
      return glyph(CodeIcon, '#3178c6');
    case 'js':
      return glyph(CodeIcon, '#f7df1e');
    case 'json':
      return glyph(DataObjectIcon, '#cb8c15');
    case 'html':
      return glyph(HtmlIcon, '#e44d26');
    case 'css':
    case 'scss':
    case 'less':
      return glyph(CssIcon, '#563d7c');
    case 'md':
      return glyph(DescriptionIcon, '#519aba');
    case 'png':
    case 'jpg':
    case 'svg':
    case 'ico':
      return glyph(ImageIcon, '#a074c4');
    case 'toml':
    case 'yaml':
    case 'yml':
      return glyph(SettingsIcon, '#6d8086');
    default:
      return glyph(DescriptionIcon, PLAIN_COLOR);
  }
}

const folderGlyph = () => <FolderIcon sx={{ fontSize: 16, color: FOLDER_COLOR, mr: '4px', flexShrink: 0 }} />;

// The menu of one entry; the changing items are disabled on a protected standard-library entry.
export function entryMenuItems(node: FileNode, stdlibProtection: boolean): ContextMenuItem[] {
  const locked = stdlibProtection && isStdlibPath(node.id);
  const small = { fontSize: 'small' } as const;
  const items: ContextMenuItem[] = [
    { id: 'newFile', label: '新建文件', icon: <NoteAddIcon {...small} />, disabled: locked },
    {
      id: 'newFolder',
      label: '新建文件夹',
      icon: <CreateNewFolderIcon {...small} />,
      disabled: locked,
      dividerAfter: true,
    },
    { id: 'cut', label: '剪切', shortcut: 'Ctrl+X', icon: <ContentCutIcon {...small} />, disabled: locked },
    { id: 'copy', label: '复制', shortcut: 'Ctrl+C', icon: <ContentCopyIcon {...small} /> },
    {
      id: 'paste',
      label: '粘贴',
      shortcut: 'Ctrl+V',
      icon: <ContentPasteIcon {...small} />,
      disabled: locked,
      dividerAfter: true,
    },
    { id: 'copyPath', label: '复制路径', icon: <LinkIcon {...small} /> },
    { id: 'rename', label: '重命名', shortcut: 'F2', icon: <EditIcon {...small} />, disabled: locked },
    {
      id: 'delete',
      label: '删除',
      shortcut: 'Del',
      icon: <DeleteIcon {...small} />,
      disabled: locked,
      dividerAfter: true,
    },
  ];
  if (isFolder(node)) {
    items.push({ id: 'aiAddFolder', label: '添加文件夹到 AI 上下文', icon: <AddCircleOutlineIcon {...small} /> });
  } else {
    items.push(
      { id: 'aiAddFile', label: '添加到 AI 上下文', icon: <AddCircleOutlineIcon {...small} /> },
      { id: 'aiAskFile', label: '发送到 AI 对话', icon: <SmartToyIcon {...small} /> },
    );
  }
  return items;
}

export function blankMenuItems(clipboardEmpty: boolean): ContextMenuItem[] {
  const small = { fontSize: 'small' } as const;
  return [
    { id: 'newFile', label: '新建文件', icon: <NoteAddIcon {...small} /> },
    { id: 'newFolder', label: '新建文件夹', icon: <CreateNewFolderIcon {...small} />, dividerAfter: true },
    {
      id: 'paste',
      label: '粘贴',
      shortcut: 'Ctrl+V',
      icon: <ContentPasteIcon {...small} />,
      disabled: clipboardEmpty,
      dividerAfter: true,
    },
    { id: 'refreshTree', label: '刷新', icon: <FolderIcon {...small} /> },
  ];
}

// The folder that new entries and pastes go to: a folder entry itself, else the folder a file is in.
const folderOf = (node: FileNode) => (isFolder(node) ? node.id : parentOf(node.id));

// The inline input of a new entry or a rename. Its keys and clicks stay inside it.
export function InlineInput({
  defaultValue,
  onConfirm,
  onCancel,
}: {
  defaultValue: string;
  onConfirm(name: string): void;
  onCancel(): void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const settled = useRef(false);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    settled.current = false;
    input.focus();
    input.setSelectionRange(0, stemLength(defaultValue));
  }, [defaultValue]);
  const settle = (name: string | null) => {
    if (settled.current) return;
    settled.current = true;
    if (name === null) onCancel();
    else onConfirm(name);
  };
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <Box
      component="input"
      ref={ref}
      defaultValue={defaultValue}
      data-testid="tree-inline-input"
      spellCheck={false}
      onClick={stop}
      onDoubleClick={stop}
      onMouseDown={stop}
      onKeyUp={stop}
      onKeyDown={(e: React.KeyboardEvent<HTMLInputElement>) => {
        e.stopPropagation();
        if (e.key === 'Enter') {
          e.preventDefault();
          const name = e.currentTarget.value.trim();
          settle(name ? name : null);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          settle(null);
        }
      }}
      onBlur={(e: React.FocusEvent<HTMLInputElement>) => {
        const name = e.currentTarget.value.trim();
        settle(name && name !== defaultValue ? name : null);
      }}
      sx={{
        flex: 1,
        minWidth: 0,
        font: 'inherit',
        fontSize: '0.8125rem',
        color: 'text.primary',
        bgcolor: 'background.default',
        border: 1,
        borderColor: 'primary.main',
        borderRadius: '2px',
        px: '4px',
        py: 0,
        outline: 'none',
      }}
    />
  );
}

function Row({ depth, children, ...rest }: { depth: number; children: ReactNode } & React.ComponentProps<typeof Box>) {
  return (
    <Box
      {...rest}
      sx={{
        display: 'flex',
        alignItems: 'center',
        pl: `${8 + depth * 12}px`,
        pr: '8px',
        py: 0.25,
        cursor: 'pointer',
        userSelect: 'none',
        '&:hover': { bgcolor: 'action.hover' },
        ...((rest.sx as object) ?? {}),
      }}
    >
      {children}
    </Box>
  );
}

function PendingRow({ parts, depth, root }: { parts: FileTreeParts; depth: number; root: boolean }) {
  const pending = parts.pending!;
  const confirm = async (name: string) => {
    const store = useProjectStore.getState();
    const path = joinRelative(pending.parentId, name);
    if (pending.type === 'file') {
      if (await store.createFile(path)) await store.openFile(path);
    } else {
      await store.createDirectory(path);
    }
    parts.setPending(null);
  };
  return (
    <Row depth={depth} role="treeitem" data-id={root ? '__inline_new_root__' : '__inline_new__'}>
      {pending.type === 'folder' ? (
        folderGlyph()
      ) : (
        <DescriptionIcon sx={{ fontSize: 16, color: PLAIN_COLOR, mr: '4px', flexShrink: 0 }} />
      )}
      <InlineInput defaultValue="" onConfirm={(n) => void confirm(n)} onCancel={() => parts.setPending(null)} />
    </Row>
  );
}

function Entry({ node, depth, parts }: { node: FileNode; depth: number; parts: FileTreeParts }) {
  const folder = isFolder(node);
  const open = folder && parts.expanded.includes(node.id);
  const renaming = parts.renamingId === node.id;
  const selected = useProjectStore((s) => s.activeTab === node.id);
  const onClick = () => {
    if (renaming) return;
    if (folder)
      parts.setExpanded((ids) => (ids.includes(node.id) ? ids.filter((id) => id !== node.id) : [...ids, node.id]));
    else void useProjectStore.getState().openFile(node.id);
  };
  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    parts.setContextEntry({ node, position: { mouseX: e.clientX, mouseY: e.clientY } });
  };
  const confirmRename = async (name: string) => {
    const next = joinRelative(parentOf(node.id), name);
    if (next !== node.id) await useProjectStore.getState().renamePath(node.id, next);
    parts.setRenamingId(null);
  };
  return (
    <>
      <Row
        depth={depth}
        role="treeitem"
        data-id={node.id}
        aria-expanded={folder ? open : undefined}
        aria-selected={selected}
        aria-level={depth + 1}
        onClick={onClick}
        onContextMenu={onContextMenu}
        sx={selected ? { bgcolor: 'action.selected' } : undefined}
      >
        {folder ? folderGlyph() : fileIcon(node.label)}
        {renaming ? (
          <InlineInput
            defaultValue={node.label}
            onConfirm={(n) => void confirmRename(n)}
            onCancel={() => parts.setRenamingId(null)}
          />
        ) : (
          <Typography noWrap sx={{ fontSize: '0.8125rem' }}>
            {node.label}
          </Typography>
        )}
      </Row>
      {open && (
        <Box role="group">
          {parts.pending && parts.pending.parentId === node.id && (
            <PendingRow parts={parts} depth={depth + 1} root={false} />
          )}
          {node.children!.map((c) => (
            <Entry key={c.id} node={c} depth={depth + 1} parts={parts} />
          ))}
        </Box>
      )}
    </>
  );
}

function writeClipboardText(text: string) {
  try {
    navigator.clipboard.writeText(text).catch((e) => console.error('[FileTree] 复制路径失败:', e));
  } catch (e) {
    console.error('[FileTree] 复制路径失败:', e);
  }
}

export function DeleteDialog({ node, onClose }: { node: FileNode | null; onClose(): void }) {
  const [busy, setBusy] = useState(false);
  const remove = async () => {
    if (!node) return;
    setBusy(true);
    await useProjectStore.getState().deletePath(node.id);
    setBusy(false);
    onClose();
  };
  return (
    <Dialog open={node !== null} onClose={onClose}>
      <DialogTitle>确认删除</DialogTitle>
      <DialogContent>
        <DialogContentText>
          {node &&
            `确定要删除 "${node.label}" 吗？` +
              (isFolder(node) ? '该文件夹下的所有内容都将被删除。' : '') +
              '此操作不可撤销。'}
        </DialogContentText>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>取消</Button>
        <Button variant="contained" color="error" disabled={busy} onClick={() => void remove()}>
          删除
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export function ProjectPanel({ parts }: { parts: FileTreeParts }) {
  const path = useProjectStore((s) => s.currentProjectPath);
  const fileTree = useProjectStore((s) => s.fileTree);
  const loading = useProjectStore((s) => s.fileTreeLoading);
  const clipboard = useProjectStore((s) => s.clipboard);
  const stdlibProtection = useLayoutStore((s) => s.editorSettings.stdlibProtection);

  const { startNew } = parts;

  const onEntryAction = (action: string) => {
    const node = parts.contextEntry?.node;
    parts.setContextEntry(null);
    if (!node) return;
    const store = useProjectStore.getState();
    switch (action) {
      case 'copyPath': {
        const project = store.currentProjectPath;
        writeClipboardText((project === null ? node.id : `${project}/${node.id}`).replace(/\\/g, '/'));
        break;
      }
      case 'copy':
        store.copyToClipboard(node.id);
        break;
      case 'cut':
        store.cutToClipboard(node.id);
        break;
      case 'paste':
        void store.pasteFromClipboard(folderOf(node));
        break;
      case 'rename':
        parts.setRenamingId(node.id);
        break;
      case 'delete':
        parts.setToDelete(node);
        break;
      case 'newFile':
      case 'newFolder':
        startNew(folderOf(node), action === 'newFile' ? 'file' : 'folder');
        break;
      case 'aiAddFile':
      case 'aiAskFile':
      case 'aiAddFolder': {
        useAiChatStore.getState().addAttachedFile(action === 'aiAddFolder' ? `${node.id}/` : node.id);
        const layout = useLayoutStore.getState();
        if (!(layout.rightActivePanel === 'ai' && layout.rightSidebar.visible)) layout.setRightActivePanel('ai');
        break;
      }
    }
  };

  const onBlankAction = (action: string) => {
    parts.setBlankMenu(null);
    const store = useProjectStore.getState();
    if (action === 'newFile' || action === 'newFolder') startNew('', action === 'newFile' ? 'file' : 'folder');
    else if (action === 'paste') void store.pasteFromClipboard('');
    else if (action === 'refreshTree') void store.refreshFileTree();
  };

  const onBlankContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    parts.setBlankMenu({ mouseX: e.clientX, mouseY: e.clientY });
  };

  const note = (text: string) => (
    <Typography sx={{ p: '8px', color: 'text.secondary', fontSize: '0.8125rem' }}>{text}</Typography>
  );
  const pendingRoot = parts.pending !== null && parts.pending.parentId === '';
  let body: ReactNode;
  if (loading) body = note('加载中...');
  else if (fileTree.length === 0 && !pendingRoot) body = note(path !== null ? '空目录' : '请先打开项目');
  else
    body = (
      <Box role="tree" data-testid="file-tree">
        {pendingRoot && <PendingRow parts={parts} depth={0} root />}
        {fileTree.map((n) => (
          <Entry key={n.id} node={n} depth={0} parts={parts} />
        ))}
      </Box>
    );

  return (
    <Box data-testid="project-panel" onContextMenu={onBlankContextMenu} sx={{ minHeight: '100%', py: '4px' }}>
      {body}
      <ContextMenu
        position={parts.contextEntry?.position ?? null}
        onClose={() => parts.setContextEntry(null)}
        onAction={onEntryAction}
        items={parts.contextEntry ? entryMenuItems(parts.contextEntry.node, stdlibProtection) : []}
      />
      <ContextMenu
        position={parts.blankMenu}
        onClose={() => parts.setBlankMenu(null)}
        onAction={onBlankAction}
        items={blankMenuItems(clipboard === null)}
      />
      <DeleteDialog node={parts.toDelete} onClose={() => parts.setToDelete(null)} />
    </Box>
  );
}
