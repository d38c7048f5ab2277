// A small client of Chromium's DevTools protocol: starts a headless Chromium, serves a folder on
// 127.0.0.1, and talks to one page over the browser's WebSocket. Node's own WebSocket (node 20 with
// --experimental-websocket, node 22 without) or npm's "ws" package.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const WebSocketClass = typeof WebSocket !== 'undefined' ? WebSocket : require('ws');

const kMimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the files of folder (nothing outside it); resolves to the server, listening on a free port.
function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': kMimeTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Waits for a condition, polling; rejects with what was awaited once the deadline passes.
async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('gave up after ' + seconds + ' s waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

class Browser {
  // Starts Chromium headless with SwiftShader's WebGL (no GPU needed), in a fresh profile folder.
  static async launch(chromium, extraArgs = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'haultown-chromium-'));
    const args = [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-port=0', '--user-data-dir=' + profile, '--no-first-run',
      '--no-default-browser-check', '--disable-gpu-sandbox', '--mute-audio',
      '--autoplay-policy=user-gesture-required', ...extraArgs, 'about:blank',
    ];
    const proc = childProcess.spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    const wsUrl = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('Chromium did not start:\n' + stderr)), 60000);
      proc.stderr.on('data', (d) => {
        stderr += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(stderr);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      proc.on('exit', (code) => reject(new Error('Chromium exited (' + code + '):\n' + stderr)));
    });
    const b = new Browser(proc, profile);
    await b.connect(wsUrl);
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  connect(url) {
    this.ws = new WebSocketClass(url);
    this.ws.onmessage = (e) => {
      const msg = JSON.parse(typeof e.data === 'string' ? e.data : e.data.toString());
      if (msg.id && this.pending.has(msg.id)) {
        const { resolve, reject, method } = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(method + ': ' + JSON.stringify(msg.error)));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg);
      }
    };
    return new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error('cannot reach Chromium at ' + url));
    });
  }

  // Sends a command (to the page's session when given) and resolves to its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.ws.send(JSON.stringify(msg));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  // A new tab, attached, with its console and page events enabled.
  async openPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    this.listeners.push((msg) => {
      if (msg.sessionId === sessionId) page.onEvent(msg);
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  async close() {
    try {
      this.ws.close();
    } catch (e) {}
    const exited = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill('SIGKILL');
    await exited;
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.lines = []; // the console's lines, in order, with the time they came
    this.echo = false;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  onEvent(msg) {
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      this.lines.push({ text, at: Date.now() });
      if (this.echo) console.log('  page| ' + text);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      const text = 'uncaught: ' + ((d.exception && d.exception.description) || d.text);
      this.lines.push({ text, at: Date.now() });
      if (this.echo) console.log('  page| ' + text);
    }
  }

  // The first console line from index `from` on that matches re, waiting up to seconds.
  async waitForLine(re, seconds, from = 0) {
    return waitFor('a console line matching ' + re, () => this.lines.slice(from).find((l) => re.test(l.text)), seconds);
  }

  hasLine(re, from = 0) {
    return this.lines.slice(from).some((l) => re.test(l.text));
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page script failed: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // A phone held upright: the viewport in CSS pixels, its pixel ratio, and touch as the only pointer.
  async emulatePhone(width, height, scale) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: scale, mobile: true,
      screenOrientation: { type: 'portraitPrimary', angle: 0 },
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  async navigate(url) {
    await this.send('Page.navigate', { url });
  }

  // One finger along the points (CSS pixels), one step per animation frame of the page; beforeLift runs
  // while the finger is still down.
  // The browser hands each touch event to the page with an animation frame, so a flick (quick: no
  // frame waited between the events) still takes a few frames: keep it to a few points.
  async touchPath(points, beforeLift = null, quick = false) {
    const touch = (p) => [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touch(points[0]) });
    for (const p of points.slice(1)) {
      if (!quick) await this.nextFrame();
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: touch(p) });
    }
    if (!quick) await this.nextFrame();
    if (beforeLift) await beforeLift();
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async tap(x, y) {
    await this.touchPath([[x, y]]);
  }

  async frames(n) {
    for (let i = 0; i < n; ++i) await this.nextFrame();
  }

  nextFrame() {
    return this.evaluate('new Promise((r) => requestAnimationFrame(() => r(true)))');
  }

  // A PNG of what the page shows, as a Buffer.
  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }
}

module.exports = { Browser, Page, serveFolder, waitFor };
