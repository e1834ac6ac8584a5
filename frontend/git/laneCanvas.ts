// A row's lanes drawn on a canvas of its own. As elements, every segment and node was styled again whenever a
// scroll gave it another shape or colour; a canvas is one element whose pixels change, styled once when made.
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
  canvas.style.cssText = `flex-shrink:0;display:block;height:${HISTORY_ROW_HEIGHT}px`;
  return canvas;
}

// Draws `commit`'s segments, then its node over them, into a canvas `width` CSS pixels wide at `scale` device
// pixels each. The backing store is resized only when the width or scale changed.
export function drawLanes(canvas: HTMLCanvasElement, commit: CommitInfo, width: number, scale: number) {
  const pixelsWide = Math.round(width * scale);
  const pixelsHigh = Math.round(HISTORY_ROW_HEIGHT * scale);
  if (canvas.width !== pixelsWide || canvas.height !== pixelsHigh) {
    canvas.width = pixelsWide;
    canvas.height = pixelsHigh;
    canvas.style.width = `${width}px`;
  }
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(pixelsWide / width, 0, 0, pixelsHigh / HISTORY_ROW_HEIGHT, 0, 0);
  ctx.clearRect(0, 0, width, HISTORY_ROW_HEIGHT);
  ctx.lineWidth = SEGMENT_WIDTH;
  for (const { points, color } of rowSegments(commit)) {
    ctx.beginPath();
    const [start, ...rest] = points;
    ctx.moveTo(start[0], start[1]);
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
