// The simulated printer's page in a real browser: headless Chromium driven by puppeteer-core,
// while the driver (through the Node.js binding) sells to the printer the page shows. Run by
// run_page_tests.sh, which installs the dependencies and says where everything is:
//   PAGE_TEST_ECFSIM     the command that starts ecfsim, as a JSON list (ecfsim itself, or Wine
//                        and ecfsim.exe); the test adds the options
//   PAGE_TEST_CWD        the folder it starts in (optional)
//   PAGE_TEST_LISTEN     a free TCP port: the printer listens there (--listen) and the driver
//                        reaches it through the port map as COM9; empty: a pseudo-terminal
//   PAGE_TEST_CHROMIUM   the browser; PAGE_TEST_WORK a folder for this run, holding the binding
//   PAGE_TEST_ARTEFACTS  where the screenshots are kept; PAGE_TEST_NAME names them
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const readline = require('node:readline');

const config = {
  ecfsim: JSON.parse(process.env.PAGE_TEST_ECFSIM || '[]'),
  cwd: process.env.PAGE_TEST_CWD || undefined,
  listen: process.env.PAGE_TEST_LISTEN || '',
  chromium: process.env.PAGE_TEST_CHROMIUM,
  work: process.env.PAGE_TEST_WORK,
  artefacts: process.env.PAGE_TEST_ARTEFACTS,
  name: process.env.PAGE_TEST_NAME || 'linux',
};

const puppeteer = require('puppeteer-core');
const tamrisk = require(path.join(config.work, 'binding', 'tamrisk.js'));

const OK = tamrisk.Result.OK;
const PAPER_OUT = 88;  // 'X'
let sim, browser, page, ecf, pageUrl, device;

// ecfsim with its page on a free port; resolves with its first two lines.
function startSim() {
  // Under Wine the state file is named from the folder it starts in.
  const state = config.cwd ? 'state.txt' : path.join(config.work, 'state.txt');
  const args = [...config.ecfsim.slice(1), '--fiscal', '--state', state, '--web', '127.0.0.1:0',
                '--stdin-lifetime'];
  if (config.listen) args.push('--listen', '127.0.0.1:' + config.listen);
  // Its messages go to a file: under Wine, the processes Wine starts beside it would otherwise
  // hold the test runner's output open.
  const messages = fs.openSync(path.join(config.work, 'ecfsim.err'), 'w');
  sim = spawn(config.ecfsim[0], args, { cwd: config.cwd, stdio: ['pipe', 'pipe', messages] });
  fs.closeSync(messages);
  const lines = readline.createInterface({ input: sim.stdout });
  const got = [];
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('ecfsim said only ' + JSON.stringify(got))),
                             60000);
    sim.on('exit', (code) => reject(new Error('ecfsim ended with ' + code + ': ' +
                                              fs.readFileSync(path.join(config.work, 'ecfsim.err')))));
    lines.on('line', (line) => {
      got.push(line.replace(/\r$/, ''));
      if (got.length === 2) {
        clearTimeout(timer);
        resolve(got);
      }
    });
  });
}

// The driver on the printer's line: its device, or COM9 mapped to its TCP port.
function openDriver(where) {
  const home = path.join(config.work, 'home');
  fs.mkdirSync(home, { recursive: true });
  process.env.TAMRISK_HOME = home;
  let name = where;
  if (config.listen) {
    fs.writeFileSync(path.join(home, 'settings.ini'),
                     '[Corvantis\\Ferrolux 32 bits\\V4.00]\nGerar Log=0\n\n' +
                     '[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM9=' + where + '\n');
    name = 'COM9';
  }
  const driver = tamrisk.load();
  assert.equal(driver.ecf_InicializaDLL(name), OK, 'ecf_InicializaDLL(' + name + ')');
  return driver;
}

// A request of our own, outside the browser: the status code and the body.
function request(url, options = {}, body = '') {
  return new Promise((resolve, reject) => {
    const req = http.request(url, options, (res) => {
      let text = '';
      res.on('data', (chunk) => { text += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const waitForText = (selector, wanted, timeout = 5000) =>
  page.waitForFunction((s, w) => {
    const e = document.querySelector(s);
    return e !== null && e.textContent.includes(w);
  }, { timeout }, selector, wanted);

before(async () => {
  fs.rmSync(path.join(config.cwd || config.work, 'state.txt'), { force: true });
  [device, pageUrl] = await startSim();
  assert.match(pageUrl, /^page: http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  pageUrl = pageUrl.slice('page: '.length);
  browser = await puppeteer.launch({
    executablePath: config.chromium,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(config.work, 'chromium-')),
    defaultViewport: { width: 1440, height: 900 },
    // As root, without the sandbox; nothing of its own fetched from the network.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage();
  const fetched = [];
  page.on('request', (r) => fetched.push(r.url()));
  await page.goto(pageUrl);
  await waitForText('#live', 'live');
  // One page, nothing fetched from anywhere but the page's own events.
  assert.deepEqual(fetched.filter((u) => !u.startsWith(new URL(pageUrl).origin + '/')), []);
  ecf = openDriver(device);
});

after(async () => {
  if (ecf) ecf.ecf_FinalizaDLL();
  if (browser) await browser.close();
  if (sim) {
    const ended = new Promise((resolve) => sim.on('exit', resolve));
    sim.stdin.end();
    const late = setTimeout(() => sim.kill(), 5000);
    await ended;
    clearTimeout(late);
  }
});

test('a sale is on the roll within a second, in Windows-1252', async () => {
  assert.equal(ecf.ecf_CargaAliquota('01', '1800'), OK);
  assert.equal(ecf.ecf_FormaPagamento('01', 'DINHEIRO'), OK);
  assert.equal(ecf.ecf_VendaItem('7891000100103', 'ARROZ TIPO 1 5KG', '1,000', '23,90', 'T1', 'UN',
                                 '0'), OK);
  await waitForText('#paper', 'ARROZ TIPO 1 5KG', 1000);
  assert.equal(ecf.ecf_VendaItem('7891000055120', 'AÇÚCAR REFINADO 1KG', '2,000', '3,50', 'T1',
                                 'KG', '0'), OK);
  await waitForText('#paper', 'AÇÚCAR REFINADO 1KG', 1000);
  // The newest frame heads the list, with its fields as ecfdecode shows them.
  assert.match(await text('#frames .frame .head'), /05ecf_VendaItem! \(33\)accepted/);
  assert.match(await text('#frames .frame .fields'), /"AÇÚCAR REFINADO 1KG" "2,000" "3,50"/);
});

test('the memory panel follows the receipt to its close', async () => {
  await waitForText('#memory dd.gross', '30,90');
  assert.match(await text('#memory dd.document'), /receipt 000001: selling items, 2 items, total 30,90/);
  assert.equal(ecf.ecf_Pagamento('01', 'DINHEIRO', '50,00'), OK);
  assert.equal(ecf.ecf_FechaCupom('OBRIGADO PELA PREFERENCIA'), OK);
  await waitForText('#memory dd.document', 'receipt 000001 closed');
  assert.equal(await text('#memory dd.grand-total'), '30,90');
  assert.match(await text('#memory'), /Receipts000001/);
  assert.match(await text('#memory'), /T0118,00%30,90/);  // the day's total under its rate
  await waitForText('#paper', 'RECEIPT 000001 CLOSED');
  assert.equal(await page.$$eval('#paper .cut', (cuts) => cuts.length), 1);
  // What a person sees once the lines have finished lighting up as they printed.
  await page.waitForFunction(() => document.getAnimations().length === 0, { timeout: 5000 });
  fs.mkdirSync(config.artefacts, { recursive: true });
  const shot = path.join(config.artefacts, 'page-after-receipt-' + config.name + '.png');
  await page.screenshot({ path: shot });
  assert.ok(fs.statSync(shot).size > 20000, shot);
  console.log('screenshot: ' + shot);
});

test('paper out from the page refuses the next sale, and the page shows it', async () => {
  await page.click('#paper-out');
  await page.waitForSelector('#paper-out[aria-pressed="true"]', { timeout: 5000 });
  assert.equal(ecf.ecf_VendaItem('1', 'FEIJAO', '1,000', '8,00', 'T1', 'UN', '0'), PAPER_OUT);
  await waitForText('#frames .frame.refused .meaning', 'paper out');
  assert.match(await text('#frames .frame'), /ecf_VendaItemX \(88\)paper out/);
  assert.match(await text('#in-force'), /paper out/);
  await page.click('#clear');
  await page.waitForSelector('#paper-out[aria-pressed="false"]', { timeout: 5000 });
  assert.equal(ecf.ecf_EstadoImpressora(), OK);
});

test('no token, another host or another origin is refused', async () => {
  const url = new URL(pageUrl);
  const token = url.searchParams.get('token');
  assert.equal((await request(url.origin + '/')).status, 403);
  assert.equal((await request(url.origin + '/events?token=' + token.slice(1))).status, 403);
  assert.equal((await request(url.origin + '/?token=' + token,
                              { headers: { Host: 'printer.example:' + url.port } })).status, 403);
  const post = { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded',
                                            Origin: 'http://evil.example' } };
  assert.equal((await request(url.origin + '/faults?token=' + token, post,
                              'action=printer-error&on=1')).status, 403);
  // A page of another origin that knows the whole address still cannot set a fault.
  const other = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<script>fetch(' + JSON.stringify(url.origin + '/faults?token=' + token) +
            ', {method: "POST", mode: "no-cors", body: new URLSearchParams({action: "printer-error", on: "1"})})' +
            '.finally(() => { document.title = "sent"; });</script>');
  });
  await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
  const attacker = await browser.newPage();
  await attacker.goto('http://localhost:' + other.address().port + '/');
  await attacker.waitForFunction(() => document.title === 'sent', { timeout: 5000 });
  await attacker.close();
  other.close();
  assert.equal(ecf.ecf_EstadoImpressora(), OK);
  assert.equal(await page.$eval('#printer-error', (b) => b.getAttribute('aria-pressed')), 'false');
});

// Under Wine each exchange takes the TCP line's turn through Wine's sockets: fewer there.
const statuses = Number(process.env.PAGE_TEST_STATUSES || 2000);

test(statuses + ' status reads with the page open are all answered', async () => {
  const counted = Number((await text('#frame-count')).split(' ')[0]);
  const results = new Map();
  for (let i = 0; i < statuses; ++i) {
    const r = ecf.ecf_EstadoImpressora();
    results.set(r, (results.get(r) || 0) + 1);
  }
  assert.deepEqual([...results], [[OK, statuses]]);
  // Every one of them reaches the page (the count read above may lag a frame behind).
  await page.waitForFunction((n) => parseInt(document.getElementById('frame-count').textContent, 10) >= n,
                             { timeout: 20000 }, counted + statuses);
  const total = parseInt(await text('#frame-count'), 10);
  assert.equal(await page.$$eval('#frames .frame', (rows) => rows.length), Math.min(300, total));
  // The newest rows are those reads, each answered '!'.
  const newest = await page.$$eval('#frames .frame', (rows, n) =>
    rows.slice(0, n).map((r) => r.querySelector('.answer').textContent), Math.min(300, statuses));
  assert.deepEqual([...new Set(newest)], ['! (33)']);
});
