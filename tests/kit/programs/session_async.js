// session() with an async body on the fiscal simulated printer: the driver stays open across the
// body's awaits (the sale after an awaited lookup is accepted) and is closed once the promise
// settles, whether it resolves or rejects; a plain body is closed when it returns or throws.
// Usage: node session_async.js BINDING_DIR DEVICE      (exit 0 when every case holds)
'use strict';

const path = require('path');
const tamrisk = require(path.resolve(process.argv[2], 'tamrisk.js'));
const { OK, NOT_OPEN } = tamrisk.Result;

const device = process.argv[3];
const probe = tamrisk.load();  // the same library: it tells whether the driver is open
const lookup = () => new Promise(resolve => setTimeout(() => resolve('AÇÚCAR REFINADO 1KG'), 20));
let failures = 0;
function expect(what, got, want) {
  const ok = got === want;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}: ${got}${ok ? '' : ` (expected ${want})`}`);
  if (!ok) failures++;
}

async function main() {
  // Resolves: every call of the body is made with the driver open.
  const pending = tamrisk.session(device, async ecf => {
    expect('tax rate', ecf.ecf_CargaAliquota('01', '1800'), OK);
    expect('payment form', ecf.ecf_FormaPagamento('01', 'DINHEIRO'), OK);
    expect('sale before await', ecf.ecf_VendaItem('7891000100103', 'CAFÉ TORRADO 500G', '1,000',
                                                  '12,90', 'T1', 'UN', '0'), OK);
    const description = await lookup();
    expect('sale after await', ecf.ecf_VendaItem('7891000055120', description, '2,000', '3,50',
                                                 'T1', 'KG', '0'), OK);
    await lookup();
    expect('payment', ecf.ecf_Pagamento('01', 'DINHEIRO', '20,00'), OK);
    expect('close', ecf.ecf_FechaCupom('OBRIGADO'), OK);
    return 'sold';
  });
  expect('a promise while the body waits', pending instanceof Promise, true);
  expect('open while the body waits', probe.ecf_EstadoImpressora() !== NOT_OPEN, true);
  expect('the body\'s value', await pending, 'sold');
  expect('closed once it resolved', probe.ecf_EstadoImpressora(), NOT_OPEN);

  // Rejects after an await: closed all the same, and the error reaches the caller.
  let caught = null;
  try {
    await tamrisk.session(device, async ecf => {
      await lookup();
      expect('open after await', ecf.ecf_EstadoImpressora() !== NOT_OPEN, true);
      throw new Error('lookup failed');
    });
  } catch (e) {
    caught = e.message;
  }
  expect('the rejection', caught, 'lookup failed');
  expect('closed once it rejected', probe.ecf_EstadoImpressora(), NOT_OPEN);

  // A plain body: its value at once, closed when it returns or throws.
  expect('a plain body\'s value', tamrisk.session(device, ecf => ecf.ecf_EstadoImpressora() !== NOT_OPEN), true);
  expect('closed after it returned', probe.ecf_EstadoImpressora(), NOT_OPEN);
  try {
    tamrisk.session(device, () => { throw new Error('plain'); });
  } catch (e) {
    caught = e.message;
  }
  expect('a plain body\'s error', caught, 'plain');
  expect('closed after it threw', probe.ecf_EstadoImpressora(), NOT_OPEN);
}

main().then(() => { process.exitCode = failures ? 1 : 0; },
            e => { console.error(e); process.exitCode = 1; });
