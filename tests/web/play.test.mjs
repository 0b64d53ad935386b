// The web build in Debian's Chromium on a 360x640 touch phone: level 1 played by touch to the
// game over panel, the coins claimed, and a reload that finds them and level 2 again; offline
// and with the stand-in service; the loading panel, a level and the game over panel compared
// with reference pictures.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { World, phone } from './harness.mjs';
import { compareWithReference } from './picture.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Screenshots may differ in this share of pixels: the spinner turns, the crayon sways.
const kMaxDiffering = 0.12;

// Holds a finger on the track and sways it sideways until the game over panel opens.
async function playByTouch(world, seconds) {
  const y = phone.height * 0.8;
  await world.touch('touchStart', phone.width / 2, y);
  const end = Date.now() + seconds * 1000;
  let step = 0;
  let shot = null;
  while (!world.log.some((line) => line === 'GameoverPanel')) {
    assert.ok(Date.now() < end, `no game over panel after ${seconds} s of play`);
    await world.touch('touchMove', phone.width / 2 + 50 * Math.sin(step++ / 5), y);
    if (step === 25) shot = await world.page.screenshot();
    await sleep(150);
  }
  await world.touch('touchEnd', phone.width / 2, y);
  return shot;
}

// Taps CLAIM at the bottom of the panel until the reward is counted; the claimed coins.
async function claim(world) {
  const end = Date.now() + 60000;
  while (!world.log.some((line) => line.startsWith('ClaimedCoin: '))) {
    assert.ok(Date.now() < end, 'CLAIM was not taken');
    await world.tap(phone.width / 2, phone.height * 0.89);
    await sleep(1500);
  }
  const line = await world.waitForLog(/^CreditedCoin: \d+/, 60);
  return Number(line.split(': ')[1]);
}

test('level 1 by touch to a claimed reward, kept over a reload, with no service', async () => {
  const world = new World();
  try {
    await world.servePage();
    await world.launch();
    const started = Date.now();
    const page = await world.open({ seed: 7, verbose: 1 });
    await world.waitForLog(/\[Application\] first frame drawn/, 30);
    const firstFrame = Date.now() - started;
    assert.ok(firstFrame < 3000, `the first frame took ${firstFrame} ms`);
    const loading = compareWithReference('web-loading.png', await page.screenshot());
    assert.ok(loading < kMaxDiffering, `the loading panel differs in ${(loading * 100).toFixed(1)}% of its pixels`);

    // Offline: the reason line says what the browser said, and play goes on.
    const offline = await world.waitForLog(/\[crayon\] client ready: offline/, 60);
    assert.match(offline, /fetch failed/);
    await world.waitForLog(/^Level started: .*\(player level 1\)/, 60);
    await world.waitForLog(/^End TRANSITION/, 30);
    await sleep(2500);  // the cover has faded out

    const inPlay = await playByTouch(world, 300);
    const ended = await world.waitForLog(/^Level ended: /, 10);
    assert.match(ended, /completed/, 'level 1 was lost; a steadier hand is needed');
    assert.ok(inPlay, 'no picture of the level in play');
    const level = compareWithReference('web-level.png', inPlay);
    assert.ok(level < kMaxDiffering * 2, `the level differs in ${(level * 100).toFixed(1)}% of its pixels`);
    await sleep(3000);
    const panel = compareWithReference('web-gameover.png', await page.screenshot());
    assert.ok(panel < kMaxDiffering * 2, `the game over panel differs in ${(panel * 100).toFixed(1)}% of its pixels`);

    const coins = await claim(world);
    assert.ok(coins >= 100, `claimed ${coins} coins`);
    await world.waitForLog(/^Level started: .*\(player level 2\)/, 120);
    compareWithReference('web-counter.png', await page.screenshot());

    // The page is hidden (saved, written to IndexedDB), then reloaded: the same coins and level.
    const writes = await page.evaluate(() => Module.crayonDataWrites || 0);
    assert.ok(writes > 0, 'nothing was written to IndexedDB');
    const mark = world.log.length;
    await page.reload();
    await world.waitForLog(new RegExp(`Value ${coins} with Key CurrencyAmount Loaded`), 60, mark);
    await world.waitForLog(/^Level started: .*\(player level 2\)/, 120, mark);
  } finally {
    await world.stop();
  }
});

test('with the stand-in service: the handshake and a session entry arrive', async () => {
  const world = new World();
  try {
    await world.servePage();
    await world.startService();
    await world.launch();
    await world.open({ seed: 3, autoplay: 1 });
    const ready = await world.waitForLog(/\[crayon\] client ready: /, 60);
    assert.match(ready, /client ready: player id \d+/);
    const page = world.page;
    // A hidden page cuts the session: its entry goes out at once.
    await sleep(3000);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await world.waitForLog(/page hidden: pausing/, 10);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await world.waitForLog(/page shown: resuming/, 10);
    const end = Date.now() + 90000;
    let requests = [];
    let sessions = [];
    for (;;) {
      requests = await world.serviceJson('/requests.json?limit=200');
      sessions = await world.serviceJson('/sessions.json');
      if (sessions.length > 0 || Date.now() > end) break;
      await sleep(2000);
    }
    const paths = (Array.isArray(requests) ? requests : requests.requests || []).map((r) => r.path);
    assert.ok(paths.some((p) => /initialize/.test(p)), `no handshake among ${paths.join(', ')}`);
    assert.ok(sessions.length > 0, `no session entry arrived; requests: ${paths.join(', ')}`);
  } finally {
    await world.stop();
  }
});
