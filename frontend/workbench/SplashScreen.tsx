import { Box, LinearProgress, Typography } from '@mui/material';
import { useTheme } from '@mui/material/styles';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { SPLASH_PRODUCT, SPLASH_TITLE, SPLASH_VERSION } from './splashFonts';

export interface SplashScreenProps {
  progress: number;
  statusText: string;
  bgImage: string | null;
  errorText?: string | null;
  className?: string;
}

export function SplashScreen({ progress, statusText, bgImage, errorText, className }: SplashScreenProps) {
  const theme = useTheme();
  const dark = theme.palette.mode !== 'light';
  const primary = theme.palette.primary.main;
  const glow = /^#[0-9a-f]{6}$/i.test(primary) ? `${primary}50` : primary;
  return (
    <Box
      className={className}
      data-testid="splash"
      sx={{
        position: 'absolute',
        inset: 0,
        zIndex: 9999,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        bgcolor: 'background.default',
        overflow: 'hidden',
      }}
    >
      <Box
        {...{ [DRAG_REGION_ATTR]: '' }}
        sx={{ position: 'absolute', top: 0, left: 0, right: 0, height: 30, zIndex: 5 }}
      />
      {bgImage && (
        <>
          <Box
            sx={{
              position: 'absolute',
              inset: '-5px',
              backgroundImage: `url(${bgImage})`,
              backgroundSize: 'cover',
              backgroundPosition: 'center',
              filter: 'blur(30px)',
              pointerEvents: 'none',
            }}
          />
          <Box
            sx={{
              position: 'absolute',
              inset: 0,
              bgcolor: dark ? 'rgba(0,0,0,0.45)' : 'rgba(255,255,255,0.4)',
              pointerEvents: 'none',
            }}
          />
        </>
      )}
      <Box
        sx={{
          position: 'relative',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: '8px',
          mb: '32px',
        }}
      >
        <Box
          component="img"
          src="/RJ.png"
          alt={SPLASH_PRODUCT}
          sx={{ width: 72, height: 72, objectFit: 'contain', filter: `drop-shadow(0 0 24px ${glow})` }}
        />
        <Typography variant="h4" sx={{ fontWeight: 700, color: 'primary.main', letterSpacing: '1px' }}>
          {SPLASH_TITLE}
        </Typography>
        <Typography sx={{ color: 'text.secondary', letterSpacing: '2px' }}>{SPLASH_PRODUCT}</Typography>
      </Box>
      <Box sx={{ position: 'relative', width: 280, display: 'flex', flexDirection: 'column', gap: '8px' }}>
        <LinearProgress
          variant="determinate"
          value={progress}
          data-testid="splash-progress"
          sx={{
            width: '100%',
            height: 3,
            borderRadius: '8px',
            bgcolor: dark ? 'rgba(255,255,255,0.08)' : 'rgba(0,0,0,0.06)',
            '& .MuiLinearProgress-bar': { transition: 'transform 0.3s ease' },
          }}
        />
        <Typography data-testid="splash-status" sx={{ fontSize: '0.7rem', color: 'text.secondary', minHeight: 16 }}>
          {statusText}
        </Typography>
        {errorText && (
          <Typography data-testid="splash-error" sx={{ fontSize: '0.7rem', color: 'error.main' }}>
            {errorText}
          </Typography>
        )}
      </Box>
      <Typography sx={{ position: 'absolute', bottom: 16, fontSize: '0.65rem', color: 'text.secondary', opacity: 0.5 }}>
        {SPLASH_VERSION}
      </Typography>
    </Box>
  );
}
