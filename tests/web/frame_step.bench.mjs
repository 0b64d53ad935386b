// The web build's frame step in play: the page at 720x1280 (one pixel per point) in headless
// Chromium, the bot playing level 1 from a fresh save with a fixed seed, offline. Once the level
// has started and its cover has faded, the page's ring of step times is cleared; after
// CRAYON_WEB_BENCH_SECONDS (default 20) of play, or earlier when the level ends, it is read.
// Prints the figures, and on its last line the median step in milliseconds.
import { World } from './harness.mjs';

const seconds = Number(process.env.CRAYON_WEB_BENCH_SECONDS || 20);
const screen = { width: 720, height: 1280, deviceScaleFactor: 1 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The q-quantile of sorted values, the nearest rank.
function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

const world = new World();
try {
  await world.servePage();
  await world.launch(screen);
  const page = await world.open({ autoplay: 1, seed: 1, verbose: 1 });
  await world.waitForLog(/^Level started: /, 120);
  const started = world.log.findLastIndex((line) => /^Level started: /.test(line));
  await world.waitForLog(/^End TRANSITION/, 60, started);
  const mark = world.log.length;
  await page.evaluate(() => Module.crayonClearStepTimes());
  const began = Date.now();
  while (Date.now() - began < seconds * 1000 && !world.log.slice(mark).some((line) => /^Level ended: /.test(line))) {
    await sleep(100);
  }
  const played = (Date.now() - began) / 1000;
  const steps = await page.evaluate(() => Module.crayonStepTimes());
  if (steps.length < 10) throw new Error(`only ${steps.length} frame steps in ${played.toFixed(1)} s of play`);
  const sorted = [...steps].sort((a, b) => a - b);
  const median = quantile(sorted, 0.5);
  const mean = steps.reduce((a, b) => a + b, 0) / steps.length;
  console.log(`web bench: ${steps.length} frame steps in ${played.toFixed(1)} s of level 1 at ` +
              `${screen.width}x${screen.height} (${(steps.length / played).toFixed(1)} frames a second)`);
  console.log(`web bench: frame step median ${median.toFixed(2)} ms, p99 ${quantile(sorted, 0.99).toFixed(2)} ms, ` +
              `mean ${mean.toFixed(2)} ms, max ${sorted[sorted.length - 1].toFixed(2)} ms`);
  console.log(median.toFixed(2));
} catch (error) {
  console.error(`web-bench: ${error.message}`);
  process.exitCode = 1;
} finally {
  await world.stop();
}
