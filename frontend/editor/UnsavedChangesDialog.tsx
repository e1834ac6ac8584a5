// The question asked before tabs with unsaved text go: the files, then "保存" (save them all and go on), "不保存"
// (drop the text and go on) and "取消" (stay). Escape and a click beside it stay too.
import { Box, Button, Dialog, DialogActions, DialogContent, DialogContentText, DialogTitle } from '@mui/material';
import { useProjectStore } from '../project/projectStore';
import { useEditorStore } from './editorStore';

export function UnsavedChangesDialog() {
  const files = useEditorStore((s) => s.question);
  const answer = useEditorStore((s) => s.answer);
  const deletedTabs = useProjectStore((s) => s.deletedTabs);
  return (
    <Dialog
      open={files !== null}
      onClose={() => answer('cancel')}
      maxWidth="xs"
      fullWidth
      data-testid="unsaved-dialog"
      // Over every page, the settings and help overlays included.
      sx={{ zIndex: 1600 }}
    >
      <DialogTitle sx={{ fontSize: '1rem' }}>未保存的更改</DialogTitle>
      <DialogContent>
        <DialogContentText sx={{ fontSize: '0.85rem' }}>以下文件的更改尚未保存，是否保存？</DialogContentText>
        <Box component="ul" sx={{ m: 0, mt: '8px', pl: '20px', maxHeight: 200, overflowY: 'auto' }}>
          {(files ?? []).map((file) => (
            <Box
              component="li"
              key={file}
              data-testid="unsaved-file"
              sx={{ fontSize: '0.8rem', wordBreak: 'break-all' }}
            >
              {file}
              {deletedTabs.has(file) && (
                <Box component="span" sx={{ color: 'error.main' }}>
                  （已删除）
                </Box>
              )}
            </Box>
          ))}
        </Box>
      </DialogContent>
      <DialogActions>
        <Button variant="contained" autoFocus onClick={() => answer('save')}>
          保存
        </Button>
        <Button color="error" onClick={() => answer('discard')}>
          不保存
        </Button>
        <Button onClick={() => answer('cancel')}>取消</Button>
      </DialogActions>
    </Dialog>
  );
}
