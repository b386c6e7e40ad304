// The browser build in a real browser: headless Chromium with a phone's viewport (540 x 960, touch) opens the
// page served from 127.0.0.1, waits for the main menu, taps to play and looks at what is drawn; then the bot
// plays two levels, the page is loaded again, and the level it reached must still be there; and the page
// fetches its settings from the game's own services server (`brivo serve`), which the test server passes
// through on the page's origin.
//
//   node --test tests/web/browser_test.mjs      (scripts/web.sh test builds the site and runs this)
// Environment: BRIVO_WEB_SITE (the built site), BRIVO_WEB_MODULES (where playwright-core is installed),
// BRIVO_CHROMIUM (the browser; default: chromium on PATH), BRIVO_BINARY (the native game, for its services
// server; default: the debug build's; without one that case is skipped).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, "../..");
const site = process.env.BRIVO_WEB_SITE || path.join(root, "build/web/site");
const modules = process.env.BRIVO_WEB_MODULES || path.join(root, "build/web-test");
const nativeGame = process.env.BRIVO_BINARY || path.join(root, "build/debug/src/app/brivo");
const { chromium } = createRequire(path.join(modules, "/"))("playwright-core");

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};
const kMenuTimeoutMs = 60000;
const kBotTimeoutMs = 150000;
// The page's own background, which must not show where the game draws.
const kPageBackground = [0x20, 0x30, 0x4a];

function findChromium() {
  if (process.env.BRIVO_CHROMIUM) return process.env.BRIVO_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

let server;
let origin;
let browser;
// The services server's address once started; requests under these paths go to it.
let services = null;
let servicesProcess = null;
const kServicePaths = ["/api/", "/generate_204"];

// `brivo serve --port 0` prints "listening on 127.0.0.1:PORT" first.
async function startServices() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "brivo-web-services-"));
  servicesProcess = spawn(nativeGame, ["serve", "--port", "0", "--data-dir", dataDir],
    { stdio: ["ignore", "pipe", "ignore"] });
  const lines = readline.createInterface({ input: servicesProcess.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once("line", resolve);
    servicesProcess.once("exit", (code) => reject(new Error(`brivo serve ended with ${code}`)));
  });
  const match = /listening on (127\.0\.0\.1:\d+)/.exec(first);
  assert.ok(match, `brivo serve said "${first}"`);
  return { host: match[1], dataDir };
}

function passToServices(request, response) {
  const [hostname, port] = services.host.split(":");
  const forwarded = http.request({ hostname, port, path: request.url, method: request.method,
    headers: request.headers }, (answer) => {
    response.writeHead(answer.statusCode, answer.headers);
    answer.pipe(response);
  });
  forwarded.on("error", () => response.writeHead(502).end());
  request.pipe(forwarded);
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, "brivo.html")), `no site at ${site}: build it with scripts/web.sh`);
  if (fs.existsSync(nativeGame)) services = await startServices();
  server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    if (services && kServicePaths.some((p) => name.startsWith(p))) {
      passToServices(request, response);
      return;
    }
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-store",
      });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--disable-quic", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (servicesProcess) servicesProcess.kill();
  if (services) fs.rmSync(services.dataDir, { recursive: true, force: true });
});

// A fresh phone: its own storage, touch, portrait. Console errors, page errors and failed loads are kept.
async function openPhone() {
  const context = await browser.newContext({
    viewport: { width: 540, height: 960 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await context.newPage();
  const problems = [];
  const lines = [];
  page.on("console", (message) => {
    lines.push(message.text());
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  // An abort is the browser's own doing (a navigation, or a compiled module it already holds); a load that
  // truly failed also fails the page, which waitFor reports.
  page.on("requestfailed", (request) => {
    const why = request.failure() ? request.failure().errorText : "?";
    if (why !== "net::ERR_ABORTED") problems.push(`failed to load ${request.url()}: ${why}`);
  });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} for ${response.url()}`);
  });
  return { context, page, problems, lines };
}

const state = (page) => page.evaluate(() => window.brivo.state());

async function waitFor(page, what, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last = {};
  while (Date.now() < deadline) {
    last = await state(page);
    if (predicate(last)) return last;
    const failure = await page.evaluate(() => document.getElementById("failed").hidden ? "" :
      document.getElementById("failure").textContent);
    assert.equal(failure, "", `the page failed while waiting for ${what}`);
    await page.waitForTimeout(250);
  }
  assert.fail(`no ${what} within ${timeoutMs / 1000} s; last state: ${JSON.stringify(last).slice(0, 400)}`);
}

const atMainMenu = (s) => s.board === "mainMenu" && s.web && s.web.mainMenuMs > 0;

// Colour statistics of a screenshot, worked out by the page itself from the PNG.
async function pictureOf(page, png) {
  return page.evaluate(async ([base64, background]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const counts = new Map();
    let backgroundPixels = 0;
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | data[i + 2] >> 4;
      counts.set(key, (counts.get(key) || 0) + 1);
      const near = Math.abs(data[i] - background[0]) + Math.abs(data[i + 1] - background[1]) +
        Math.abs(data[i + 2] - background[2]);
      if (near < 12) ++backgroundPixels;
    }
    const pixels = data.length / 4;
    return {
      width: bitmap.width, height: bitmap.height, colours: counts.size,
      largestShare: Math.max(...counts.values()) / pixels, backgroundShare: backgroundPixels / pixels,
    };
  }, [png.toString("base64"), kPageBackground]);
}

test("a phone opens the page, sees the main menu and taps to play", { timeout: 180000 }, async (t) => {
  const { context, page, problems, lines } = await openPhone();
  try {
    await page.goto(`${origin}/brivo.html`);
    const menu = await waitFor(page, "main menu", atMainMenu, kMenuTimeoutMs);
    assert.equal(menu.level, 0, "a fresh phone starts at the first level");
    assert.equal(menu.web.storagePersistent, true, "the browser's storage is in use");
    assert.deepEqual([menu.web.cssWidth, menu.web.cssHeight], [540, 960], "the canvas fills the phone's screen");
    assert.equal(await page.isHidden("#loading"), true, "the loading bar is gone");

    await waitFor(page, "input allowed at a green barrier", (s) => s.allowInput && s.barrierGreen, kMenuTimeoutMs);
    await page.touchscreen.tap(270, 800);
    const playing = await waitFor(page, "the run", (s) => s.gameIsRunning && s.board === "gameplay", 10000);
    assert.equal(playing.gameOver, false);
    // Let a few cars go and the frame meter fill, then look.
    await page.waitForTimeout(1500);
    await page.touchscreen.tap(270, 800);
    await page.waitForTimeout(2500);
    const shot = await page.screenshot();
    fs.mkdirSync(path.join(root, "build/web-test"), { recursive: true });
    fs.writeFileSync(path.join(root, "build/web-test/playing.png"), shot);
    const picture = await pictureOf(page, shot);
    assert.deepEqual([picture.width, picture.height], [540, 960]);
    assert.ok(picture.colours >= 20, `a drawn game has many colours, not ${picture.colours}`);
    assert.ok(picture.largestShare < 0.9, `one colour covers ${Math.round(picture.largestShare * 100)}%`);
    assert.ok(picture.backgroundShare < 0.02, "the game covers the page");

    const measured = await state(page);
    assert.ok(measured.web.fps > 0 && measured.web.frameMs > 0, "the page measures its frames");
    t.diagnostic(`cold start to main menu ${Math.round(menu.web.mainMenuMs)} ms; in play ` +
      `${measured.web.fps.toFixed(1)} fps, ${measured.web.frameMs.toFixed(1)} ms a frame ` +
      `(work ${measured.web.workMs.toFixed(1)} ms, slowest ${measured.web.slowestMs.toFixed(0)} ms)`);
    assert.equal(lines.filter((l) => l.includes("no settings host")).length, 1,
      "the missing settings host is said once");
    assert.equal(measured.web.services.source, "offline");
    assert.equal(measured.web.services.settings, "failed", "no settings without a host");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("the level reached survives a reload", { timeout: 240000 }, async (t) => {
  const { context, page, problems } = await openPhone();
  try {
    await page.goto(`${origin}/brivo.html?autoplay&levels=2&fast=20`);
    const played = await waitFor(page, "the bot's two levels, saved",
      (s) => s.web && s.web.ended && s.web.flushesStarted > 0 && !s.web.flushRunning && !s.web.storageBehind,
      kBotTimeoutMs);
    assert.equal(played.web.flushesFailed, 0);
    // Every changed file is copied whole at each commit: the store and its log stay small.
    for (const [name, size] of Object.entries(played.web.storageFiles))
      assert.ok(size <= 256 * 1024, `${name} keeps ${size} bytes in the browser's storage`);
    assert.ok("brivo.db" in played.web.storageFiles, "the store is in the browser's storage");

    await page.goto(`${origin}/brivo.html`);
    const again = await waitFor(page, "main menu after the reload", atMainMenu, kMenuTimeoutMs);
    assert.equal(again.level, 1, "two levels played: the second is stored as reached");
    assert.ok(again.coinsValue > 0, "the coins earned are kept");

    await page.reload();
    const twice = await waitFor(page, "main menu after another reload", atMainMenu, kMenuTimeoutMs);
    assert.deepEqual([twice.level, twice.coinsValue], [again.level, again.coinsValue]);
    t.diagnostic(`after the bot: level ${again.level}, ${again.coinsValue} coins kept; stored files ` +
      JSON.stringify(played.web.storageFiles));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("the page fetches its settings from the services server", { timeout: 120000 }, async (t) => {
  if (!services) {
    t.skip(`no native game at ${nativeGame} to serve the services`);
    return;
  }
  const { context, page, problems, lines } = await openPhone();
  try {
    await page.goto(`${origin}/brivo.html?services=${encodeURIComponent(origin)}`);
    const settled = await waitFor(page, "the settings request",
      (s) => s.web && s.web.services && s.web.services.settings !== "pending", kMenuTimeoutMs);
    const report = settled.web.services;
    assert.equal(report.source, "url");
    assert.equal(report.settings, "applied", `settings: ${report.error}`);
    assert.ok(report.entries > 0, "the server's settings were stored");
    await waitFor(page, "main menu", atMainMenu, kMenuTimeoutMs);
    // The statistics login is a POST with a body, through the same fetch.
    const logged = await waitFor(page, "the statistics login",
      (s) => s.web.services.statisticsSent + s.web.services.statisticsFailed > 0, kMenuTimeoutMs);
    assert.equal(logged.web.services.statisticsFailed, 0);
    assert.equal(lines.filter((l) => l.includes("no settings host")).length, 0);
    t.diagnostic(`${report.entries} settings fetched and ${logged.web.services.statisticsSent} statistics sent ` +
      "through the page's fetch");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("a settings host that does not answer leaves the game playing without ads", { timeout: 120000 }, async () => {
  const { context, page, problems } = await openPhone();
  try {
    // A port that was just free: nothing listens there.
    const probe = http.createServer();
    await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
    const deadPort = probe.address().port;
    await new Promise((resolve) => probe.close(resolve));
    await page.goto(`${origin}/brivo.html?services=${encodeURIComponent(`http://127.0.0.1:${deadPort}`)}`);
    const failed = await waitFor(page, "the settings request to fail",
      (s) => s.web && s.web.services && s.web.services.settings !== "pending", kMenuTimeoutMs);
    assert.equal(failed.web.services.settings, "failed");
    await waitFor(page, "main menu", atMainMenu, kMenuTimeoutMs);
    // The browser names the refused address, and the game says it plays without ads; nothing else goes wrong.
    const expected = [`127.0.0.1:${deadPort}`, "ERR_CONNECTION_REFUSED", "settings request failed"];
    const unexpected = problems.filter((p) => !expected.some((e) => p.includes(e)));
    assert.deepEqual(unexpected, []);
    assert.ok(problems.some((p) => p.includes("settings request failed")), "the failure is said");
  } finally {
    await context.close();
  }
});
