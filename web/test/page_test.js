// Plays the web page in headless Chromium as a phone would: it boots to the main screen, a rightward
// swipe starts the first stage, a drag steers, the save outlives a reload (and a damaged one is set
// aside), hiding the page pauses the game, and the bot's run prints its stage lines and summary as on
// the desktop. Prints the figures (download size, boot time, frames a second in a stage on SwiftShader).
//
//   node --experimental-websocket page_test.js PAGE_FOLDER CHROMIUM [SCREENSHOT_FOLDER]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { Browser, serveFolder, waitFor } = require('./devtools');
const { decodePng, describeRegion } = require('./png');

const [pageFolder, chromium, shotFolder] = process.argv.slice(2);
// A phone held upright (CSS pixels) and its pixel ratio.
const kPhone = { width: 360, height: 740, scale: 1 };
// Deadlines for what depends on the machine (SwiftShader draws on the CPU): generous, never waited out.
const kBootSeconds = 120;
const kStepSeconds = 60;
const kBotSeconds = 900;

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

function downloadSize() {
  let raw = 0;
  let gz = 0;
  for (const f of ['haultown.html', 'haultown.js', 'haultown.wasm', 'haultown.data']) {
    const bytes = fs.readFileSync(path.join(pageFolder, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gz };
}

// What a screenshot shows: a drawn scene has many colours across the page, a blank or loading page few.
async function shoot(page, name) {
  const png = await page.screenshot();
  if (shotFolder) fs.writeFileSync(path.join(shotFolder, name + '.png'), png);
  return decodePng(png);
}

// The share of pixels whose colour changed noticeably between two pictures of the same size.
function changedShare(a, b) {
  let changed = 0;
  for (let i = 0; i < a.rgba.length; i += 4)
    if (Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]) > 48)
      changed++;
  return changed / (a.width * a.height);
}

// The centre of the large green button in the middle band of the picture (the guide's), or null.
function findGreenButton(img) {
  let n = 0;
  let sx = 0;
  let sy = 0;
  for (let y = Math.floor(img.height * 0.3); y < img.height * 0.9; ++y)
    for (let x = 0; x < img.width; ++x) {
      const o = (y * img.width + x) * 4;
      const [r, g, b] = [img.rgba[o], img.rgba[o + 1], img.rgba[o + 2]];
      if (g > 140 && g > r + 60 && g > b + 40) {
        n++;
        sx += x;
        sy += y;
      }
    }
  return n > img.width * img.height * 0.01 ? { x: sx / n, y: sy / n } : null;
}

async function run() {
  const size = downloadSize();
  console.log(`figure: download ${(size.raw / 1e6).toFixed(2)} MB, ${(size.gz / 1e6).toFixed(2)} MB gzip-compressed`);

  const server = await serveFolder(pageFolder);
  const base = `http://127.0.0.1:${server.address().port}/haultown.html`;
  const browser = await Browser.launch(chromium);
  try {
    const page = await browser.openPage();
    page.echo = !!process.env.HT_PAGE_ECHO;
    await page.emulatePhone(kPhone.width, kPhone.height, kPhone.scale);

    // Boot: the main screen's scenes, with no saved progress yet.
    const t0 = Date.now();
    await page.navigate(base);
    const booted = await page.waitForLine(/page: scenes Game, Stage0 after (\d+) ms/, kBootSeconds);
    const bootMs = Number(/after (\d+) ms/.exec(booted.text)[1]);
    console.log(`figure: boot to the main screen ${bootMs} ms after the page began to load (${Date.now() - t0} ms here)`);
    check(!!(await page.waitForLine(/Save file not found/, kStepSeconds)), 'a first visit starts without a save');
    check(!page.hasLine(/^error: (?!Save file not found)|uncaught|Aborted/), 'boot raised no error: ' +
          page.lines.filter((l) => /^error|uncaught|Aborted/.test(l.text)).map((l) => l.text).join(' | '));

    // The canvas fills the phone's screen, upright.
    const canvas = await page.evaluate(`(() => { const c = document.getElementById('canvas');
        return [c.width, c.height, innerWidth, innerHeight]; })()`);
    check(canvas[0] === kPhone.width * kPhone.scale && canvas[1] === kPhone.height * kPhone.scale,
          `the canvas fills the screen (${canvas[0]}x${canvas[1]} for ${canvas[2]}x${canvas[3]})`);

    // The main screen drawn: the town behind and the screen's buttons on top.
    const main = await waitFor('the main screen drawn', async () => {
      const img = await shoot(page, 'main');
      return describeRegion(img, 0, 0, img.width, img.height).colours > 40 ? img : null;
    }, kStepSeconds);
    check(main.width === kPhone.width * kPhone.scale, `the screenshot is the phone's size (${main.width}x${main.height})`);

    // A rightward swipe across the lower half starts the first stage.
    const startFrom = page.lines.length;
    const y = kPhone.height * 0.6;
    const swipe = [[kPhone.width * 0.15, y], [kPhone.width * 0.5, y], [kPhone.width * 0.85, y]];
    await page.touchPath(swipe, null, true);
    await page.waitForLine(/page: scenes Game, Stage1 after/, kStepSeconds, startFrom);
    const ready = await page.waitForLine(/씬 준비 완료\./, kStepSeconds, startFrom);
    check(!!ready, 'the swipe started stage 1 (the stage is set up)');

    // Frames a second while the stage plays (the intro flight and the start of play).
    const fps = await page.evaluate(`new Promise((resolve) => {
        let n = 0; const t = performance.now();
        function tick() { if (++n < 120) requestAnimationFrame(tick); else resolve(n * 1000 / (performance.now() - t)); }
        requestAnimationFrame(tick); })`);
    console.log(`figure: ${fps.toFixed(1)} frames a second in stage 1 on SwiftShader at ${kPhone.width}x${kPhone.height}`);

    // After the intro flight the first stage's guide shows, two pages, each with a green button to tap.
    let guide = await waitFor('the guide of the first stage', async () => {
      const img = await shoot(page, 'guide');
      return findGreenButton(img) ? img : null;
    }, kStepSeconds);
    let guidePages = 0;
    for (; guidePages < 3; ++guidePages) {
      const button = findGreenButton(guide);
      if (!button) break;
      await page.tap(button.x / kPhone.scale, button.y / kPhone.scale);
      const before = guide;
      guide = await waitFor('the guide to turn its page', async () => {
        const img = await shoot(page, 'guide-' + guidePages);
        return changedShare(before, img) > 0.01 ? img : null;
      }, kStepSeconds);
    }
    check(guidePages === 2, `the first stage's guide had two pages to tap through (${guidePages})`);

    // A drag from the lower middle upwards steers: the camera follows the running player, so far more of
    // the picture changes than while nobody touches (when only the rivals and the spinning money move).
    await page.frames(5);
    const idle0 = await shoot(page, 'stage-idle');
    await page.frames(30);
    const idle1 = await shoot(page, 'stage-idle-end');
    const drag = [];
    for (let i = 0; i <= 30; ++i) drag.push([kPhone.width / 2, kPhone.height * 0.7 - Math.min(i, 6) * 12]);
    let dragged = null;
    await page.touchPath(drag, async () => { dragged = await shoot(page, 'stage-drag'); });
    const idleShare = changedShare(idle0, idle1);
    const dragShare = changedShare(idle1, dragged);
    check(describeRegion(dragged, 0, 0, dragged.width, dragged.height).colours > 40, 'the stage is drawn');
    check(dragShare > 0.15 && dragShare > 2 * idleShare,
          `the drag steered: ${(100 * dragShare).toFixed(1)}% of the picture changed in 30 frames of dragging, ` +
          `${(100 * idleShare).toFixed(1)}% in 30 frames without a touch`);

    // Hiding the page pauses the game; showing it again goes on.
    const hideFrom = page.lines.length;
    const setHidden = (hidden) => page.evaluate(`(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
        document.dispatchEvent(new Event('visibilitychange')); return true; })()`);
    await setHidden(true);
    await page.waitForLine(/^info: paused$/, kStepSeconds, hideFrom);
    await setHidden(false);
    await page.waitForLine(/^info: resumed$/, kStepSeconds, hideFrom);
    check(true, 'hiding the page paused the game and showing it resumed');

    // The swipe saved (the stage to play): a reload finds the save in the browser's storage.
    await waitFor('the save written through to the browser storage', () =>
      page.evaluate(`new Promise((resolve) => { const r = indexedDB.open('/save'); r.onsuccess = () => {
          const db = r.result; const tx = db.transaction('FILE_DATA', 'readonly');
          const g = tx.objectStore('FILE_DATA').get('/save/playInfo.fun');
          g.onsuccess = () => resolve(!!g.result); g.onerror = () => resolve(false); };
          r.onerror = () => resolve(false); })`), kStepSeconds);
    const reloadFrom = page.lines.length;
    await page.navigate(base);
    await page.waitForLine(/page: scenes Game, Stage0 after/, kBootSeconds, reloadFrom);
    check(!page.hasLine(/Save file not found|damaged/, reloadFrom), 'after a reload the save is read back');

    // A damaged save in the browser's storage is set aside, as on the desktop, and the game starts.
    await page.evaluate(`(() => { FS.writeFile('/save/playInfo.fun', 'not a save file'); Module.persistDataFolder(); return true; })()`);
    await waitFor('the damaged save written through', () =>
      page.evaluate(`new Promise((resolve) => { const r = indexedDB.open('/save'); r.onsuccess = () => {
          const g = r.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/save/playInfo.fun');
          g.onsuccess = () => resolve(!!g.result && g.result.contents.length === 15); }; })`), kStepSeconds);
    const damagedFrom = page.lines.length;
    await page.navigate(base);
    await page.waitForLine(/page: scenes Game, Stage0 after/, kBootSeconds, damagedFrom);
    check(!!(await page.waitForLine(/is damaged .*moved it to/, kStepSeconds, damagedFrom)),
          'a damaged save is moved aside and the game starts');

    // The game's bot plays two stages in the page (a small one: SwiftShader draws on the CPU) and its
    // stage lines reach the console; the game then ends by itself.
    const bot = await browser.openPage();
    bot.echo = page.echo;
    await bot.emulatePhone(180, 370, 1);
    const botStart = Date.now();
    await bot.navigate(base + '?bot=1&stages=2');
    await bot.waitForLine(/page: the game ended with exit code/, kBotSeconds);
    const stages = bot.lines.filter((l) => /^\{"stage":/.test(l.text)).map((l) => JSON.parse(l.text));
    console.log(`figure: the bot's two stages took ${((Date.now() - botStart) / 1000).toFixed(0)} s in the page`);
    check(stages.length === 2 && stages[0].stage === 1 && stages[1].stage === 2,
          `the bot's stage lines reached the console (${stages.map((r) => 'stage ' + r.stage + ': ' + r.winner).join(', ')})`);
    // Then, as on the desktop, the run's one-line summary, before the page is told the game ended.
    const summaryAt = bot.lines.findIndex((l) => /^\{"frames":/.test(l.text));
    const summary = summaryAt < 0 ? null : JSON.parse(bot.lines[summaryAt].text);
    const endedAt = bot.lines.findIndex((l) => /page: the game ended with exit code/.test(l.text));
    check(!!summary && summary.stages_ended === 2 && summary.frames > 0 && summary.seconds > 0 &&
            summaryAt < endedAt,
          `the run's summary line reached the console before its end (${summary ? bot.lines[summaryAt].text : 'none'})`);
    check(bot.hasLine(/page: the game ended with exit code 0/), 'the bot run ended with exit code 0');
  } finally {
    await browser.close();
    server.close();
  }
}

run().then(
  () => {
    if (failures.length) {
      console.log(`${failures.length} check(s) failed`);
      process.exit(1);
    }
    console.log('the page plays');
  },
  (e) => {
    console.log('FAIL ' + (e.stack || e));
    process.exit(1);
  });
