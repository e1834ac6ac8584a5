// The terminal bell: a short 800 Hz tone. One audio context serves every bell; a bell while a tone is still
// sounding adds nothing, so a burst of bell characters (a binary file shown by mistake) stays one soft tone
// instead of thousands of summed ones.
const TONE_SECONDS = 0.1;

let context: AudioContext | null = null;
let soundingUntil = 0;

export function playBell(): void {
  try {
    context ??= new AudioContext();
    const now = context.currentTime;
    if (now < soundingUntil) return;
    soundingUntil = now + TONE_SECONDS;
    const tone = context.createOscillator();
    const gain = context.createGain();
    tone.type = 'sine';
    tone.frequency.value = 800;
    gain.gain.setValueAtTime(0.1, now);
    gain.gain.exponentialRampToValueAtTime(0.001, now + TONE_SECONDS);
    tone.connect(gain);
    gain.connect(context.destination);
    tone.start(now);
    tone.stop(now + TONE_SECONDS);
  } catch {
    // no sound is no error
  }
}
