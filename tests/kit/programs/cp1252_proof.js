// Sells every character of the Windows-1252 table through the Node.js binding, checks that texts
// it cannot send are refused before anything is sent, and prints the register field it reads.
// Then sells a description written in this (UTF-8) file and one given on the command line, as
// plain strings.
// Usage: node cp1252_proof.js BINDING_DIR DEVICE TABLE TEXT     (see binding_cp1252.sh)
'use strict';

const fs = require('fs');
const path = require('path');
const tamrisk = require(path.resolve(process.argv[2], 'tamrisk.js'));

// The same text as check_cp1252_frames.py's LITERAL.
const LITERAL = 'CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™';

function main(device, table, argument) {
  const text = fs.readFileSync(table, 'ascii').split('\n')
    .filter(line => line && line[0] !== '#')
    .map(line => String.fromCharCode(parseInt(line.split(' ')[1], 16))).join('');
  if (tamrisk.decode(Buffer.from([0x41, 0, 0x81, 0x80])) !== 'A\0\u0081\u20AC') return 'decode';
  const ecf = tamrisk.load();
  if (ecf.ecf_InicializaDLL(device) !== tamrisk.Result.OK) return 'open';
  try {
    for (let i = 0; i < text.length; i += 62) {
      const result = ecf.ecf_VendaItem('1', text.slice(i, i + 62), '1,000', '1,00', 'T1', 'UN', '0');
      if (result !== tamrisk.Result.OK) return 'sale: ' + tamrisk.describe(result);
    }
    for (const description of [LITERAL, argument]) {
      let result;
      try {
        result = ecf.ecf_VendaItem('1', description, '1,000', '1,00', 'T1', 'UN', '0');
      } catch (e) {
        if (!(e instanceof RangeError)) throw e;
        console.log('argument refused:', e.message);
        continue;
      }
      if (result !== tamrisk.Result.OK) return 'sale: ' + tamrisk.describe(result);
    }
    for (const bad of ['EMOJI \u{1F600}', 'SETA \u2192', 'NUL\0CUT', '\u0081', Buffer.from('BYTES\0CUT'), null]) {
      try {
        ecf.ecf_VendaItem('1', bad, '1,000', '1,00', 'T1', 'UN', '0');
        return 'not refused: ' + JSON.stringify(String(bad));
      } catch (e) {
        if (!(e instanceof RangeError) && !(e instanceof TypeError)) throw e;
        console.log('refused:', e.message);
      }
    }
    const register = ecf.ecf_LeRegistrador('001');
    if (register.result !== tamrisk.Result.OK || register.text.length !== 30) return 'register';
    console.log('register ' + register.data.toString('hex'));
    return 0;
  } finally {
    ecf.ecf_FinalizaDLL();
  }
}

const failure = main(process.argv[3], process.argv[4], process.argv[5]);
if (failure) console.log('FAIL:', failure);
process.exitCode = failure ? 1 : 0;
