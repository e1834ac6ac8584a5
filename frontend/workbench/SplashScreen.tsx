import { useTheme, type Theme } from '@mui/material/styles';
import type { CSSProperties } from 'react';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { SPLASH_PRODUCT, SPLASH_TITLE, SPLASH_VERSION } from './splashFonts';

export interface SplashScreenProps {
  progress: number;
  statusText: string;
  bgImage: string | null;
  errorText?: string | null;
  className?: string;
}

// The splash is the page's first frame, so it is drawn with plain elements and inline styles taken from the
// theme, the look of the library's Typography and LinearProgress: their styles, computed and inserted as the
// first render runs, cost about as much as the rest of that render together.
const ROOT: CSSProperties = {
  position: 'absolute',
  inset: 0,
  zIndex: 9999,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  overflow: 'hidden',
};
const DRAG_STRIP: CSSProperties = { position: 'absolute', top: 0, left: 0, right: 0, height: 30, zIndex: 5 };
const PICTURE: CSSProperties = {
  position: 'absolute',
  inset: '-5px',
  backgroundSize: 'cover',
  backgroundPosition: 'center',
  filter: 'blur(30px)',
  pointerEvents: 'none',
};
const VEIL: CSSProperties = { position: 'absolute', inset: 0, pointerEvents: 'none' };
const BRAND: CSSProperties = {
  position: 'relative',
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  gap: '8px',
  marginBottom: '32px',
};
const LOGO: CSSProperties = { width: 72, height: 72, objectFit: 'contain' };
const STEPS: CSSProperties = { position: 'relative', width: 280, display: 'flex', flexDirection: 'column', gap: '8px' };
const TRACK: CSSProperties = {
  position: 'relative',
  overflow: 'hidden',
  display: 'block',
  zIndex: 0,
  width: '100%',
  height: 3,
  borderRadius: '8px',
};
const BAR: CSSProperties = {
  display: 'block',
  position: 'absolute',
  width: '100%',
  left: 0,
  bottom: 0,
  top: 0,
  transition: 'transform 0.3s ease',
  transformOrigin: 'left',
};

// A typography variant of the theme as inline style, margin 0 as the library's paragraphs and headings have.
function text(theme: Theme, variant: 'h4' | 'body1', more: CSSProperties): CSSProperties {
  const { fontFamily, fontWeight, fontSize, lineHeight, letterSpacing } = theme.typography[variant];
  return { margin: 0, fontFamily, fontWeight, fontSize, lineHeight, letterSpacing, ...more } as CSSProperties;
}

export function SplashScreen({ progress, statusText, bgImage, errorText, className }: SplashScreenProps) {
  const theme = useTheme();
  const { palette } = theme;
  const dark = palette.mode !== 'light';
  const primary = palette.primary.main;
  const glow = /^#[0-9a-f]{6}$/i.test(primary) ? `${primary}50` : primary;
  const secondary = palette.text.secondary;
  return (
    <div className={className} data-testid="splash" style={{ ...ROOT, backgroundColor: palette.background.default }}>
      <div {...{ [DRAG_REGION_ATTR]: '' }} style={DRAG_STRIP} />
      {bgImage && (
        <>
          <div style={{ ...PICTURE, backgroundImage: `url(${bgImage})` }} />
          <div style={{ ...VEIL, backgroundColor: dark ? 'rgba(0,0,0,0.45)' : 'rgba(255,255,255,0.4)' }} />
        </>
      )}
      <div style={BRAND}>
        <img src="/RJ.png" alt={SPLASH_PRODUCT} style={{ ...LOGO, filter: `drop-shadow(0 0 24px ${glow})` }} />
        <h4 style={text(theme, 'h4', { fontWeight: 700, color: primary, letterSpacing: '1px' })}>{SPLASH_TITLE}</h4>
        <p style={text(theme, 'body1', { color: secondary, letterSpacing: '2px' })}>{SPLASH_PRODUCT}</p>
      </div>
      <div style={STEPS}>
        <span
          role="progressbar"
          aria-valuenow={Math.round(progress)}
          aria-valuemin={0}
          aria-valuemax={100}
          data-testid="splash-progress"
          style={{ ...TRACK, backgroundColor: dark ? 'rgba(255,255,255,0.08)' : 'rgba(0,0,0,0.06)' }}
        >
          <span style={{ ...BAR, backgroundColor: primary, transform: `translateX(${progress - 100}%)` }} />
        </span>
        <p
          data-testid="splash-status"
          style={text(theme, 'body1', { fontSize: '0.7rem', color: secondary, minHeight: 16 })}
        >
          {statusText}
        </p>
        {errorText && (
          <p data-testid="splash-error" style={text(theme, 'body1', { fontSize: '0.7rem', color: palette.error.main })}>
            {errorText}
          </p>
        )}
      </div>
      <p
        style={text(theme, 'body1', {
          position: 'absolute',
          bottom: 16,
          fontSize: '0.65rem',
          color: secondary,
          opacity: 0.5,
        })}
      >
        {SPLASH_VERSION}
      </p>
    </div>
  );
}
