// Screenshots compared with reference pictures: a small PNG reader (8-bit RGB or RGBA, not
// interlaced, as Chromium writes them) and a tolerant difference, since a live page's spinner
// and the crayon's place differ a little from run to run.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { root, writeOutput } from './harness.mjs';

export function readPng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], color = body[9], interlace = body[12];
      if (depth !== 8 || interlace !== 0 || (color !== 2 && color !== 6)) throw new Error('unsupported PNG');
      channels = color === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride);
  const line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let value = src[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = value & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) pixels[(y * width + x) * 4 + k] = line[x * channels + k];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    line.copy(previous);
  }
  return { width, height, pixels };
}

// The share of pixels whose colour differs by more than `tolerance` in any channel, over the
// whole picture or a rectangle of it ({x, y, width, height} in its pixels).
export function differingShare(a, b, tolerance = 48, rect = null) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const r = rect || { x: 0, y: 0, width: a.width, height: a.height };
  let differing = 0;
  for (let y = r.y; y < r.y + r.height; ++y) {
    for (let x = r.x; x < r.x + r.width; ++x) {
      const i = (y * a.width + x) * 4;
      for (let k = 0; k < 3; ++k) {
        if (Math.abs(a.pixels[i + k] - b.pixels[i + k]) > tolerance) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing / (r.width * r.height);
}

// Compares a screenshot with tests/reference/web/<name>; the screenshot is kept in the test
// output either way. With CRAYON_UPDATE_REFERENCES=1 (or no reference yet) it becomes the
// reference. Returns the differing share (0 when it became the reference).
export function compareWithReference(name, png) {
  writeOutput(name, png);
  const reference = join(root, 'tests/reference/web', name);
  if (process.env.CRAYON_UPDATE_REFERENCES === '1' || !existsSync(reference)) {
    mkdirSync(dirname(reference), { recursive: true });
    writeFileSync(reference, png);
    return 0;
  }
  return differingShare(readPng(readFileSync(reference)), readPng(png));
}
