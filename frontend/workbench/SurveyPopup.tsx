// The questionnaire reminder in the lower right corner: 30 s after start (or after the switch is turned on),
// then every 15 minutes counted from that moment, however often the user closes it in between.
import CloseIcon from '@mui/icons-material/Close';
import RateReviewIcon from '@mui/icons-material/RateReviewOutlined';
import { Box, Button, Fade, IconButton, Paper, Typography } from '@mui/material';
import { useEffect, useState } from 'react';
import { openExternalUrl, SURVEY_FORM_URL } from '../base/external';
import { useLayoutStore } from '../base/layoutStore';

export const SURVEY_FIRST_DELAY_MS = 30_000;
export const SURVEY_REPEAT_MS = 900_000;

function useReminderShown(): [boolean, () => void] {
  const enabled = useLayoutStore((s) => s.surveyPopupEnabled);
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (!enabled) {
      setShown(false);
      return;
    }
    const first = setTimeout(() => setShown(true), SURVEY_FIRST_DELAY_MS);
    const repeat = setInterval(() => {
      if (useLayoutStore.getState().surveyPopupEnabled) setShown(true);
    }, SURVEY_REPEAT_MS);
    return () => {
      clearTimeout(first);
      clearInterval(repeat);
    };
  }, [enabled]);
  return [shown, () => setShown(false)];
}

export function SurveyPopup() {
  const [shown, hide] = useReminderShown();
  const fillIn = () => {
    openExternalUrl(SURVEY_FORM_URL);
    hide();
  };
  return (
    <Fade in={shown} unmountOnExit>
      <Paper
        elevation={8}
        role="dialog"
        aria-labelledby="survey-popup-title"
        data-testid="survey-popup"
        sx={{
          position: 'fixed',
          right: 24,
          bottom: 24,
          zIndex: 1500,
          width: 320,
          p: '8px',
          borderRadius: '8px',
          border: 1,
          borderColor: 'divider',
        }}
      >
        <Box sx={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between' }}>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px', mb: '4px' }}>
            <RateReviewIcon sx={{ fontSize: 20, color: 'primary.main' }} />
            <Typography id="survey-popup-title" variant="subtitle2" sx={{ fontWeight: 600 }}>
              帮助我们改进
            </Typography>
          </Box>
          <IconButton size="small" aria-label="关闭" onClick={hide}>
            <CloseIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Box>
        <Typography sx={{ color: 'text.secondary', fontSize: '0.8rem', mb: '6px' }}>
          花一分钟填写问卷，帮助 VexorinIDE 变得更好！你的反馈对我们非常重要。
        </Typography>
        <Box sx={{ display: 'flex', justifyContent: 'flex-end', gap: '4px' }}>
          <Button size="small" onClick={hide}>
            稍后再说
          </Button>
          <Button size="small" variant="contained" onClick={fillIn}>
            填写问卷
          </Button>
        </Box>
      </Paper>
    </Fade>
  );
}
