// The web build in Debian's Chromium on a 360x640 touch phone: level 1 played by touch to the
// game over panel, the coins claimed, and a reload that finds them and level 2 again; offline
// and with the stand-in service; the loading panel, a level and the game over panel compared
// with reference pictures.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { World, phone, writeOutput } from './harness.mjs';
import { compareWithReference, differingShare, readPng } from './picture.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Screenshots may differ in this share of pixels: the spinner turns, the crayon sways.
const kMaxDiffering = 0.12;

// Holds a finger on the track and sways it sideways until the game over panel opens.
async function playByTouch(world, seconds, from) {
  const y = phone.height * 0.8;
  await world.touch('touchStart', phone.width / 2, y);
  const end = Date.now() + seconds * 1000;
  let step = 0;
  let shot = null;
  while (!world.log.slice(from).some((line) => line === 'GameoverPanel')) {
    assert.ok(Date.now() < end, `no game over panel after ${seconds} s of play`);
    await world.touch('touchMove', phone.width / 2 + 12 * Math.sin(step++ / 5), y);
    if (step === 25) shot = await world.page.screenshot();
    await sleep(150);
  }
  await world.touch('touchEnd', phone.width / 2, y);
  return shot;
}

// Taps CLAIM at the bottom of the panel until the reward is counted; the claimed coins.
async function claim(world, from) {
  const end = Date.now() + 60000;
  while (!world.log.slice(from).some((line) => line.startsWith('ClaimedCoin: '))) {
    assert.ok(Date.now() < end, 'CLAIM was not taken');
    await world.tap(phone.width / 2, phone.height * 0.89);
    await sleep(1500);
  }
  const line = await world.waitForLog(/^CreditedCoin: \d+/, 60, from);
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
    const loadingPng = await page.screenshot();
    const loading = compareWithReference('web-loading.png', loadingPng);
    assert.ok(loading < kMaxDiffering, `the loading panel differs in ${(loading * 100).toFixed(1)}% of its pixels`);

    // Offline: the reason line says what the browser said, and play goes on.
    const offline = await world.waitForLog(/\[crayon\] client ready: offline/, 60);
    assert.match(offline, /fetch failed/);
    await world.waitForLog(/^Level started: .*\(player level 1\)/, 60);
    await world.waitForLog(/^End TRANSITION/, 30);
    await sleep(2500);  // the cover has faded out
    // The level as the player first sees it, ready to play (the camera still, the hint up).
    const level = compareWithReference('web-level.png', await page.screenshot());
    assert.ok(level < kMaxDiffering, `the level differs in ${(level * 100).toFixed(1)}% of its pixels`);

    // A lost level is replayed: up to three tries, each claimed, until level 1 is completed.
    let coins = 0;
    for (let attempt = 1; ; ++attempt) {
      const mark = world.log.length;
      const inPlay = await playByTouch(world, 300, mark);
      if (inPlay) writeOutput(`web-playing-${attempt}.png`, inPlay);
      const ended = await world.waitForLog(/^Level ended: /, 10, mark);
      await sleep(3000);
      if (/completed/.test(ended)) {
        const panel = compareWithReference('web-gameover.png', await page.screenshot());
        assert.ok(panel < kMaxDiffering * 2, `the game over panel differs in ${(panel * 100).toFixed(1)}% of its pixels`);
      }
      coins += await claim(world, mark);
      if (/completed/.test(ended)) break;
      assert.ok(attempt < 3, 'level 1 was lost three times');
      await world.waitForLog(/^Level started: .*\(player level 1\)/, 120, mark);
      await world.waitForLog(/^End TRANSITION/, 30, mark);
      await sleep(2500);
    }
    assert.ok(coins >= 100, `claimed ${coins} coins`);
    await world.waitForLog(/^Level started: .*\(player level 2\)/, 120);
    await world.waitForLog(/^End TRANSITION/, 30, world.log.findLastIndex((line) => /player level 2/.test(line)));
    await sleep(2500);
    const before = await page.screenshot();
    compareWithReference('web-counter.png', before);

    // The page is hidden (a save, written back to IndexedDB), then reloaded: the same coins and
    // level come back.
    const writes = await page.evaluate(() => Module.crayonDataWrites || 0);
    await world.setHidden(true);
    await world.waitForLog(/page hidden: pausing/, 10);
    await page.waitForFunction((before) => (Module.crayonDataWrites || 0) > before, writes, { timeout: 20000 });
    const mark = world.log.length;
    await page.reload();
    await world.waitForLog(/^Level started: .*\(player level 2\)/, 120, mark);
    await world.waitForLog(/^End TRANSITION/, 30, mark);
    await sleep(2500);
    const after = await page.screenshot();
    // The coin counter at the top right shows the same number as before the reload.
    const counter = { x: 300, y: 25, width: 55, height: 30 };
    const counted = differingShare(readPng(loadingPng), readPng(before), 48, counter);
    assert.ok(counted > 0.05, 'the coin counter still shows what it showed at the start');
    const counterDiffers = differingShare(readPng(before), readPng(after), 48, counter);
    assert.ok(counterDiffers < 0.03, `the coin counter changed over the reload (${(counterDiffers * 100).toFixed(1)}% of its pixels)`);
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
    await world.open({ seed: 3, autoplay: 1, verbose: 1 });
    const ready = await world.waitForLog(/\[crayon\] client ready: /, 60);
    assert.match(ready, /client ready: player id \d+/);
    const page = world.page;
    // A hidden page cuts the session: its entry goes out at once.
    await sleep(3000);
    await world.setHidden(true);
    await world.waitForLog(/page hidden: pausing/, 10);
    await world.setHidden(false);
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
