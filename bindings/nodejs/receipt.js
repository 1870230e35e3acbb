// A receipt through the driver: open it on the device given as the first argument, load the tax
// rate and the payment form the sale uses, sell two items (accented texts go in Windows-1252),
// take the payment, close the receipt, read the receipt's total and close the driver (when the
// session's function ends, however it ends). Amounts are texts in the printer's format:
// quantities "1,000", prices and payments "12,90". Exit code 0 when every command was accepted.
//   npm ci && node receipt.js /dev/ttyUSB0
'use strict';

const tamrisk = require('./tamrisk');

function sell(ecf) {
  console.log('driver', ecf.ecf_VersaoDLL());
  const expect = (name, result) => {
    console.log(name.padEnd(20), tamrisk.describe(result));
    return result === tamrisk.Result.OK;
  };
  const ok =
    expect('ecf_CargaAliquota', ecf.ecf_CargaAliquota('01', '1800')) &&  // 18,00 %
    expect('ecf_FormaPagamento', ecf.ecf_FormaPagamento('01', 'DINHEIRO')) &&
    expect('ecf_VendaItem', ecf.ecf_VendaItem('7891000100103', 'CAFÉ TORRADO 500G', '1,000',
                                              '12,90', 'T1', 'UN', '0')) &&
    expect('ecf_VendaItem', ecf.ecf_VendaItem('7891000055120', 'AÇÚCAR REFINADO 1KG', '2,000',
                                              '3,50', 'T1', 'KG', '0')) &&
    expect('ecf_Pagamento', ecf.ecf_Pagamento('01', 'DINHEIRO', '20,00')) &&
    expect('ecf_FechaCupom', ecf.ecf_FechaCupom('OBRIGADO'));
  if (!ok) return 1;
  const total = ecf.ecf_LeRegistrador('020');  // the receipt's total, in cents
  console.log('receipt total:', total.text);
  return total.result === tamrisk.Result.OK ? 0 : 1;
}

if (process.argv.length !== 3) {
  console.error('usage: node receipt.js DEVICE');
  process.exit(2);
}
try {
  process.exitCode = tamrisk.session(process.argv[2], sell);
} catch (e) {
  if (e.code !== 'TAMRISK_LIBRARY_NOT_FOUND' && e.code !== 'TAMRISK_OPEN_FAILED') throw e;
  console.error(e.message);
  process.exitCode = 1;
}
