// The lanes of the drawn rows, on one canvas laid over their graph column. As elements, every segment and node
// was styled again whenever a scroll gave it another shape or colour; and the browser makes a compositing layer of
// every canvas, so one canvas for all drawn rows, not one a row. It lies over the rows, lets the pointer through
// to them, and scrolls with them.
import { HISTORY_ROW_HEIGHT, NODE_RADIUS, rowNode, rowSegments } from './historyGraph';
import type { CommitInfo } from './records';

const SEGMENT_WIDTH = 1.5;
// The ring around a node, in the list's background colour, that parts it from the lanes running through it.
const NODE_RING = '#1e1e1e';
const NODE_RING_WIDTH = 1;

// Device pixels per CSS pixel of the list: the screen's ratio (with the browser's own zoom in it) times the
// interface zoom that the engine leaves out of it, so the lanes are as crisp as text at every zoom.
export function laneScale(zoomOutsideRatio: number): number {
  return (window.devicePixelRatio || 1) * zoomOutsideRatio;
}

// Calls `changed` when the screen's pixel ratio changes (another monitor, the browser's zoom); answers a
// function that stops listening.
export function watchPixelRatio(changed: () => void): () => void {
  if (typeof matchMedia !== 'function') return () => {};
  let stop = () => {};
  const listen = () => {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const onChange = () => {
      stop();
      listen();
      changed();
    };
    query.addEventListener('change', onChange);
    stop = () => query.removeEventListener('change', onChange);
  };
  listen();
  return () => stop();
}

export function laneCanvas(): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.dataset.testid = 'git-graph';
  canvas.style.cssText = 'position:absolute;left:0;top:0;pointer-events:none;display:block';
  return canvas;
}

// Draws the lanes of rows `start` to `end` of `commits` (each row's segments, then its node over them) into
// `canvas`, `width` CSS pixels wide at `scale` device pixels each, and moves it to the first of them. The backing
// store is resized only when the window's size, the width or the scale changed.
export function drawLanes(
  canvas: HTMLCanvasElement,
  commits: readonly CommitInfo[],
  start: number,
  end: number,
  width: number,
  scale: number,
) {
  const height = (end - start) * HISTORY_ROW_HEIGHT;
  const pixelsWide = Math.round(width * scale);
  const pixelsHigh = Math.round(height * scale);
  if (canvas.width !== pixelsWide || canvas.height !== pixelsHigh) {
    canvas.width = pixelsWide;
    canvas.height = pixelsHigh;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  const moved = `translateY(${start * HISTORY_ROW_HEIGHT}px)`;
  if (canvas.style.transform !== moved) canvas.style.transform = moved;
  const ctx = canvas.getContext('2d');
  if (!ctx || height === 0) return;
  const sx = pixelsWide / width;
  const sy = pixelsHigh / height;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, pixelsWide, pixelsHigh);
  for (let index = start; index < end; index++) {
    const commit = commits[index];
    ctx.setTransform(sx, 0, 0, sy, 0, (index - start) * HISTORY_ROW_HEIGHT * sy);
    ctx.lineWidth = SEGMENT_WIDTH;
    for (const { points, color } of rowSegments(commit)) {
      ctx.beginPath();
      const [first, ...rest] = points;
      ctx.moveTo(first[0], first[1]);
      if (rest.length === 1) ctx.lineTo(rest[0][0], rest[0][1]);
      else ctx.bezierCurveTo(rest[0][0], rest[0][1], rest[1][0], rest[1][1], rest[2][0], rest[2][1]);
      ctx.strokeStyle = color;
      ctx.stroke();
    }
    const node = rowNode(commit);
    ctx.beginPath();
    ctx.arc(node.cx, node.cy, NODE_RADIUS, 0, 2 * Math.PI);
    ctx.fillStyle = node.color;
    ctx.fill();
    ctx.lineWidth = NODE_RING_WIDTH;
    ctx.strokeStyle = NODE_RING;
    ctx.stroke();
  }
}
