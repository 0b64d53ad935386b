// Shared pieces of the browser tests: the page server, the stand-in service, Debian's Chromium
// through playwright-core, touch input and the game's log as the page prints it.
import { spawn, execFileSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.CRAYON_WEB_SITE || join(root, 'build/web/site');
export const outputDir = process.env.CRAYON_TEST_OUTPUT || join(root, 'build/web/test-output');
const devServer = process.env.CRAYON_GM_DEVSERVER || join(root, 'build/default/tools/gm-devserver/gm-devserver');
const certs = join(root, 'build/certs');

// The phone the tests play on: a 360x640 portrait touch screen. One pixel per point: the
// software renderer draws a level at only a few frames a second, and more pixels make fewer.
export const phone = { width: 360, height: 640, deviceScaleFactor: 1 };

function findChromium() {
  if (process.env.CRAYON_CHROMIUM) return process.env.CRAYON_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      if (dir && existsSync(path)) return path;
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CRAYON_CHROMIUM)');
}

function waitForFile(path, child, what, seconds = 20) {
  return new Promise((resolveWait, reject) => {
    const started = Date.now();
    const poll = () => {
      if (existsSync(path) && readFileSync(path, 'utf8').trim()) return resolveWait(readFileSync(path, 'utf8').trim());
      if (child.exitCode !== null) return reject(new Error(`${what} ended with status ${child.exitCode}`));
      if (Date.now() - started > seconds * 1000) return reject(new Error(`${what} did not start in ${seconds} s`));
      setTimeout(poll, 50);
    };
    poll();
  });
}

// Starts what a test needs; stop() ends all of it.
export class World {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'crayon-web-'));
    this.children = [];
    this.browser = null;
  }

  async servePage() {
    const ready = join(this.dir, 'page.port');
    const child = spawn('python3', [join(root, 'scripts/web_serve.py'), site, '--ready-file', ready], { stdio: 'ignore' });
    this.children.push(child);
    this.origin = `http://127.0.0.1:${await waitForFile(ready, child, 'the page server')}`;
    return this.origin;
  }

  // The stand-in service on a free loopback port, allowing calls from the page's origin.
  async startService() {
    execFileSync(join(root, 'scripts/make-certs.sh'), [certs], { stdio: 'ignore' });
    this.secret = randomBytes(16).toString('hex');
    const ready = join(this.dir, 'gm.port');
    const child = spawn(devServer, ['--port', '0', '--ready-file', ready, '--game-id', '1001', '--allow-origin', this.origin,
      '--cert', join(certs, 'server.pem'), '--key', join(certs, 'server.key'), '--db', join(this.dir, 'gm.db')],
    { stdio: 'ignore', env: { ...process.env, GM_SECRET_KEY: this.secret } });
    this.children.push(child);
    this.serviceUrl = `https://127.0.0.1:${await waitForFile(ready, child, 'the stand-in service')}`;
    return this.serviceUrl;
  }

  // What the service has recorded, read the way its status page serves it.
  async serviceJson(path) {
    const page = await this.context.newPage();
    try {
      const response = await page.request.get(this.serviceUrl + path, { ignoreHTTPSErrors: true });
      return await response.json();
    } finally {
      await page.close();
    }
  }

  // `screen`: the viewport and pixel ratio of the phone to play on (the test phone by default).
  async launch(screen = phone) {
    const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist'];
    // The private CA's server certificate is trusted by its key alone, for this browser only.
    if (existsSync(join(certs, 'server.pem'))) {
      const der = execFileSync('openssl', ['x509', '-in', join(certs, 'server.pem'), '-pubkey', '-noout']);
      const key = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: der });
      args.push(`--ignore-certificate-errors-spki-list=${createHash('sha256').update(key).digest('base64')}`);
    }
    this.browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
    this.context = await this.browser.newContext({
      viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.deviceScaleFactor,
      isMobile: true, hasTouch: true,
    });
    if (this.secret) {
      await this.context.route('**/local-gm.json', (route) =>
        route.fulfill({ contentType: 'application/json', body: JSON.stringify({ secretKey: this.secret, gameId: 1001 }) }));
    }
    return this.context;
  }

  // Opens the page with the given address options and collects its log.
  async open(params = {}) {
    const page = this.page || await this.context.newPage();
    this.page = page;
    if (!this.log) {
      this.log = [];
      page.on('console', (message) => this.log.push(message.text()));
      page.on('pageerror', (error) => this.log.push(`[pageerror] ${error.message}`));
    }
    const query = new URLSearchParams(params);
    if (this.serviceUrl) {
      query.set('gm', this.serviceUrl);
      query.set('gmConfig', 'local-gm.json');
    }
    this.opened = Date.now();
    await page.goto(`${this.origin}/?${query}`);
    return page;
  }

  // Waits for a log line that matches; the line.
  async waitForLog(pattern, seconds, from = 0) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const found = this.log.slice(from).find((line) => pattern.test(line));
      if (found) return found;
      const error = this.log.find((line) => line.startsWith('[pageerror]') || /Aborted|RuntimeError/.test(line));
      if (error) throw new Error(`the page failed: ${error}`);
      if (Date.now() > end) throw new Error(`no log line like ${pattern} within ${seconds} s; the last lines:\n${this.log.slice(-15).join('\n')}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // A finger: down, moves, up, through the browser's own touch events.
  async touch(type, x, y) {
    if (!this.cdp) this.cdp = await this.context.newCDPSession(this.page);
    const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await new Promise((r) => setTimeout(r, 120));
    await this.touch('touchEnd', x, y);
  }

  // The page as the browser shows it when the player switches away (hidden) and back.
  async setHidden(hidden) {
    await this.page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  async stop() {
    if (this.browser) await this.browser.close().catch(() => {});
    for (const child of this.children) if (child.exitCode === null) child.kill('SIGTERM');
    rmSync(this.dir, { recursive: true, force: true });
  }
}

export function writeOutput(name, data) {
  execFileSync('mkdir', ['-p', outputDir]);
  writeFileSync(join(outputDir, name), data);
  return join(outputDir, name);
}
