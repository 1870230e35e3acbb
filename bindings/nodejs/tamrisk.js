// Node.js binding of the Tamrisk driver library, over koffi.
//
//   const tamrisk = require('./tamrisk');
//   tamrisk.session('/dev/ttyUSB0', ecf => {    // ecf_InicializaDLL
//     ecf.ecf_VendaItem('7891000100103', 'CAFÉ', '1,000', '12,90', 'T1', 'UN', '0');
//     ...
//   });                                         // ecf_FinalizaDLL, however the function ends
//   await tamrisk.session(device, async ecf => { ... });  // closed when the promise settles
//
// Every export keeps its name and its arguments. Texts are strings, sent as zero-terminated
// Windows-1252 bytes (the printer's code page), or Buffers, sent as they are. A text that cannot
// be sent as it was written (a character that Windows-1252 lacks, or a zero character, where the
// library would cut the text) throws a RangeError naming the argument before anything is sent. Numbers are decimal
// texts, as the library expects, except ecf_CupomStub's integer. Results are numbers: 33 (OK)
// when the printer accepted, one of Result's codes, or the printer's status byte unchanged.
// ecf_VersaoDLL() returns the version text; ecf_LeRegistrador(registerCode) returns
// { result, data, text }: data is the register's 30 bytes, whole. Calls are synchronous; calls
// from several threads (worker threads) take turns: the driver has one frame and one channel per
// process.
// Windows: Tamrisk.dll (32-bit: the standard calling convention, which these prototypes name);
// Linux: libtamrisk.so.4 (or, failing that, libtamrisk.so). TAMRISK_LIBRARY or load(path) names
// another file.
'use strict';

const fs = require('fs');
const pathModule = require('path');
const koffi = require('koffi');

/** The driver's result codes; any other value is the printer's status byte. */
const Result = Object.freeze({
  ALREADY_OPEN: 1,
  NOT_OPEN: 2,
  PORT_OPEN_FAILED: 3,
  PORT_CONFIG_FAILED: 4,
  PORT_NOT_OPEN: 5,
  TX_PENDING: 6,
  BUFFER_LIMIT: 7,
  CTS_TIMEOUT: 8,
  TX_ERROR: 9,
  REPLY_INCOMPLETE: 10,
  RX_ERROR: 11,
  PURGE_FAILED: 12,
  FRAMING_ERROR: 13,
  OVERRUN_ERROR: 14,
  BREAK_DETECTED: 15,
  DEVICE_ERROR: 16,
  RX_OVERFLOW: 17,
  PARITY_ERROR: 18,
  TX_FULL: 19,
  FILE_ERROR: 20,
  LAYOUT_SECTION: 21,
  LAYOUT_VALOR: 22,
  LAYOUT_EXTENSO: 23,
  LAYOUT_FAVORECIDO: 24,
  LAYOUT_CIDADE: 25,
  LAYOUT_MENSAGEM: 26,
  LAYOUT_DATA: 27,
  LAYOUT_SPACING: 28,
  CHANNEL_FAILURE: 29,
  OK: 33,
});

// Unicode characters of the bytes 0x80..0x9F; the bytes 0xA0..0xFF are Latin-1. The five bytes
// Windows-1252 leaves undefined read as the control characters of the same number.
const HIGH = '\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F' +
             '\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178';

/** The Windows-1252 bytes of text and a terminating zero; a RangeError for a character that
 *  Windows-1252 lacks (its five undefined places included) or a zero character. */
function encode(text, argument) {
  const where = argument ? `${argument}: ` : '';
  const bytes = Buffer.alloc(text.length + 1);
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    let b = -1;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) b = c;
    else if (c > 0xFF) {
      const index = HIGH.indexOf(text[i]);
      if (index >= 0) b = 0x80 + index;
    }
    if (b < 0) {
      const code = text.codePointAt(i).toString(16).toUpperCase().padStart(4, '0');
      throw new RangeError(`${where}character U+${code} at position ${i} has no Windows-1252 byte; ` +
                           'nothing was sent');
    }
    if (b === 0) {
      throw new RangeError(`${where}zero character at position ${i}: the library would cut the text ` +
                           'there; nothing was sent');
    }
    bytes[i] = b;
  }
  return bytes;
}

/** The text of Windows-1252 bytes, zeros included; never throws. */
function decode(bytes) {
  let text = '';
  for (const b of bytes) text += b >= 0x80 && b < 0xA0 ? HIGH[b - 0x80] : String.fromCharCode(b);
  return text;
}

function textArgument(value, argument) {
  if (typeof value === 'string') return encode(value, argument);
  if (Buffer.isBuffer(value)) {
    const zero = value.indexOf(0);
    if (zero >= 0 && zero < value.length - 1) {
      throw new RangeError(`${argument}: zero byte at position ${zero}: the library would cut the text there; ` +
                           'nothing was sent');
    }
    return zero === value.length - 1 ? value : Buffer.concat([value, Buffer.alloc(1)]);
  }
  throw new TypeError(`${argument}: expected a string or a Buffer, got ` +
                      `${value === null ? 'null' : typeof value}; nothing was sent`);
}

// The exports, as C prototypes; CALL becomes __stdcall for 32-bit Windows.
const PROTOTYPES = [
  'int CALL ecf_InicializaDLL(const uint8_t *device)',
  'int CALL ecf_FinalizaDLL(void)',
  'int CALL ecf_VersaoDLL(uint8_t *buffer)',
  'void CALL ecf_LogSerial(const uint8_t *on)',
  'int CALL ecf_ProximoTimeout(const uint8_t *seconds)',
  'int CALL ecf_EstadoImpressora(void)',
  'int CALL ecf_AbreGaveta(void)',
  'int CALL ecf_LeSensor(const uint8_t *sensor)',
  'int CALL ecf_AvancaLinhas(const uint8_t *line_count)',
  'int CALL ecf_LeRegistrador(const uint8_t *register_code, uint8_t *register_content)',
  'int CALL ecf_VendaItem(const uint8_t *item_code, const uint8_t *description, const uint8_t *quantity, const uint8_t *unit_price, const uint8_t *tax_rate, const uint8_t *unit, const uint8_t *option)',
  'int CALL ecf_CancelaVenda(const uint8_t *sale_note)',
  'int CALL ecf_CancelaCupom(const uint8_t *receipt_note)',
  'int CALL ecf_FechaCupom(const uint8_t *closing_note)',
  'int CALL ecf_Pagamento(const uint8_t *payment_form, const uint8_t *payment_note, const uint8_t *amount)',
  'int CALL ecf_ImprimeCabecalho(void)',
  'int CALL ecf_CargaCliche(const uint8_t *option, const uint8_t *cliche_line1, const uint8_t *cliche_line2, const uint8_t *cliche_line3, const uint8_t *cliche_code1, const uint8_t *cliche_code2)',
  'int CALL ecf_IdComprador(const uint8_t *buyer_line1, const uint8_t *option, const uint8_t *buyer_id, const uint8_t *buyer_line2, const uint8_t *buyer_line3)',
  'int CALL ecf_CargaAliquota(const uint8_t *tax_rate_number, const uint8_t *tax_rate)',
  'int CALL ecf_CancelaItem(const uint8_t *item_number)',
  'int CALL ecf_AcrescimoSubtotal(const uint8_t *surcharge_note, const uint8_t *amount)',
  'int CALL ecf_DescontoSubtotal(const uint8_t *discount_note, const uint8_t *amount)',
  'int CALL ecf_DescontoItem(const uint8_t *option, const uint8_t *discount_note, const uint8_t *amount)',
  'int CALL ecf_ProgramaRelogio(const uint8_t *mode, const uint8_t *date, const uint8_t *time)',
  'int CALL ecf_FormaPagamento(const uint8_t *payment_form, const uint8_t *description)',
  'int CALL ecf_DefineAliquota(const uint8_t *tax_rate_number, const uint8_t *tax_rate, const uint8_t *option)',
  'int CALL ecf_EspacamentoLinhas(const uint8_t *spacing)',
  'int CALL ecf_CupomStub(int32_t stub_number)',
  'int CALL ecf_Relatorio_XZ(const uint8_t *mode)',
  'int CALL ecf_Propaganda(const uint8_t *text)',
  'int CALL ecf_CargaNaoVinculado(const uint8_t *document_number, const uint8_t *description, const uint8_t *option)',
  'int CALL ecf_VinculadoTEF(const uint8_t *first_number, const uint8_t *reference, const uint8_t *amount, const uint8_t *document_text, const uint8_t *second_number, const uint8_t *third_number)',
  'int CALL ecf_Autentica(const uint8_t *text)',
  'int CALL ecf_NovoEstabelecimento(const uint8_t *establishment_id, const uint8_t *first_registration, const uint8_t *second_registration)',
  'int CALL ecf_VinculadoCartao(const uint8_t *first_number, const uint8_t *reference, const uint8_t *card_code, const uint8_t *amount, const uint8_t *document_text, const uint8_t *second_number, const uint8_t *third_number)',
  'int CALL ecf_Mecanismo(const uint8_t *mechanism)',
  'int CALL ecf_EmiteNaoVinculado(const uint8_t *document_number, const uint8_t *text, const uint8_t *amount)',
  'int CALL ecf_VinculadoNSeq(const uint8_t *sequence_number, const uint8_t *second_number, const uint8_t *text)',
  'int CALL ecf_FinalizaRelatorio(void)',
  'int CALL ecf_CortaPapel(void)',
  'int CALL ecf_CMC7ToECF(void)',
  'int CALL ecf_LinhasLivres(const uint8_t *line_count, const uint8_t *text)',
  'int CALL ecf_EjetarCheque(void)',
  'int CALL ecf_Vinculado(const uint8_t *first_number, const uint8_t *reference, const uint8_t *amount, const uint8_t *detail, const uint8_t *option, const uint8_t *document_text, const uint8_t *second_number, const uint8_t *third_number)',
  'int CALL ecf_Rascunho(const uint8_t *text)',
  'int CALL ecf_ContrasteTermico(const uint8_t *contrast)',
  'int CALL ecf_CruzarCheque(const uint8_t *option, const uint8_t *cross_line1, const uint8_t *cross_line2, const uint8_t *cross_line3)',
  'int CALL ecf_CodigoBarras(const uint8_t *option, const uint8_t *barcode)',
  'int CALL ecf_PropagandaEx(const uint8_t *text)',
  'int CALL ecf_ChancelarCheque(const uint8_t *first_number, const uint8_t *second_number, const uint8_t *text)',
  'int CALL ecf_LeECF(const uint8_t *mode, const uint8_t *range_start, const uint8_t *range_end, const uint8_t *option, const uint8_t *capture_path)',
  'int CALL ecf_Velmora(const uint8_t *command_text, const uint8_t *capture_path)',
  'int CALL ecf_LeCMC7(const uint8_t *capture_path)',
  'int CALL ecf_ImprimeCheque(const uint8_t *amount, const uint8_t *amount_in_words, const uint8_t *payee, const uint8_t *message, const uint8_t *city, const uint8_t *date, const uint8_t *note, const uint8_t *section, const uint8_t *layout_path)',
  'int CALL ecf_ImprimeCheque2(const uint8_t *amount, const uint8_t *amount_in_words, const uint8_t *payee, const uint8_t *message, const uint8_t *message2, const uint8_t *message3, const uint8_t *city, const uint8_t *date, const uint8_t *note, const uint8_t *section, const uint8_t *bank_name, const uint8_t *holder_name, const uint8_t *check_number, const uint8_t *branch, const uint8_t *account, const uint8_t *layout_path)',
];

const WINDOWS = process.platform === 'win32';
// The runtime name first (all an application that ships the library needs), then the
// development link's name (a build tree); on Windows they are one file.
const LIBRARY_NAMES = WINDOWS ? ['Tamrisk.dll'] : ['libtamrisk.so.4', 'libtamrisk.so'];
const SEARCHED = WINDOWS
  ? "in the program's folder, the system folders and PATH (a 32-bit program needs the 32-bit DLL)"
  : "in LD_LIBRARY_PATH and the system's library folders";

/** The copy of the library that the npm package carries for this platform and architecture
 *  (prebuilds/linux-x64, win32-ia32, win32-x64), tried before the system's; none where there is
 *  no such copy (a binding copied by hand, another platform). */
function packagedLibrary() {
  const file = pathModule.join(__dirname, 'prebuilds', `${process.platform}-${process.arch}`,
                         LIBRARY_NAMES[0]);
  return fs.existsSync(file) ? [file] : [];
}

/** The library files to try, in order: the path given, or else the one TAMRISK_LIBRARY names
 *  (alone: a wrong path is reported, never passed over); otherwise the package's own copy, then
 *  the library's names on the loader's search path. */
function candidates(path) {
  if (path) return [path];
  if (process.env.TAMRISK_LIBRARY) return [process.env.TAMRISK_LIBRARY];
  return packagedLibrary().concat(LIBRARY_NAMES);
}

/** The one line every binding says when the library cannot be loaded: the file looked for,
 *  where, and how to name another. */
function notFound(file, cause) {
  const where = file === process.env.TAMRISK_LIBRARY ? 'at the path TAMRISK_LIBRARY gives'
    : LIBRARY_NAMES.includes(file) ? SEARCHED : 'at that path';
  const error = new Error(`Tamrisk library ${file} not found ${where}; install the tamrisk ` +
                          'package, or set TAMRISK_LIBRARY to the library file');
  error.code = 'TAMRISK_LIBRARY_NOT_FOUND';
  error.cause = cause;
  return error;
}

/** Loads the library: an object with one function per export under the export's own name. An
 *  Error with a one-line message saying what was looked for where when it cannot be loaded. */
function load(path) {
  const files = candidates(path);
  let lib = null;
  let cause;
  for (const file of files) {
    try {
      lib = koffi.load(file);
      break;
    } catch (e) {
      cause = cause || e;
    }
  }
  if (!lib) throw notFound(files[0], cause);
  const call = process.platform === 'win32' && process.arch === 'ia32' ? '__stdcall' : '';
  const ecf = {};
  for (const prototype of PROTOTYPES) {
    const native = lib.func(prototype.replace('CALL', call));
    const name = /(ecf_\w+)\(/.exec(prototype)[1];
    const params = /\((.*)\)/.exec(prototype)[1];
    // T a text, B a buffer the library fills, I a 32-bit integer.
    const kinds = params === 'void' ? [] : params.split(',').map(p =>
      p.includes('const uint8_t') ? 'T' : p.includes('uint8_t') ? 'B' : 'I');
    const names = params === 'void' ? [] : params.split(',').map(p => /(\w+)\s*$/.exec(p)[1]);
    ecf[name] = function (...args) {
      if (args.length !== kinds.length) {
        throw new TypeError(`${name} takes ${kinds.length} arguments (${args.length} given)`);
      }
      return native(...args.map((a, i) => kinds[i] === 'T' ? textArgument(a, names[i]) : a));
    };
  }
  const raw = { version: ecf.ecf_VersaoDLL, register: ecf.ecf_LeRegistrador };
  ecf.ecf_VersaoDLL = function () {
    const buffer = Buffer.alloc(256);
    raw.version(buffer);
    const end = buffer.indexOf(0);
    return decode(buffer.subarray(0, end < 0 ? buffer.length : end));
  };
  ecf.ecf_LeRegistrador = function (registerCode) {
    const buffer = Buffer.alloc(31);
    const result = raw.register(textArgument(registerCode, 'register_code'), buffer);
    const data = Buffer.from(buffer.subarray(0, 30));
    return { result, data, text: decode(data) };
  };
  return ecf;
}

/** 'OK (33)', 'NOT_OPEN (2)', or 'printer status 64' for a status byte passed through. */
function describe(code) {
  const name = Object.keys(Result).find(key => Result[key] === code);
  return name ? `${name} (${code})` : `printer status ${code}`;
}

/** The driver opened on device (ecf_InicializaDLL), with close() (ecf_FinalizaDLL, once) and
 *  Symbol.dispose for a `using` declaration where the runtime has one; an Error with the code
 *  TAMRISK_OPEN_FAILED and the result when the open is not accepted. */
function open(device, path) {
  const ecf = load(path);
  const result = ecf.ecf_InicializaDLL(device);
  if (result !== Result.OK) {
    const error = new Error(`cannot open the printer on ${device}: ${describe(result)}`);
    error.code = 'TAMRISK_OPEN_FAILED';
    error.result = result;
    throw error;
  }
  let open = true;
  ecf.close = () => {
    if (open) ecf.ecf_FinalizaDLL();
    open = false;
  };
  if (typeof Symbol.dispose === 'symbol') ecf[Symbol.dispose] = ecf.close;
  return ecf;
}

/** Runs body(ecf) with the driver open on device and closes it however body ends; returns what
 *  body returns. When body returns a promise (an async function), the driver stays open until
 *  the promise settles and the result is a promise of the same outcome. */
function session(device, body, path) {
  const ecf = open(device, path);
  let result;
  try {
    result = body(ecf);
  } catch (e) {
    ecf.close();
    throw e;
  }
  if (result !== null && (typeof result === 'object' || typeof result === 'function') &&
      typeof result.then === 'function') {
    return Promise.resolve(result).finally(ecf.close);
  }
  ecf.close();
  return result;
}

module.exports = { Result, PROTOTYPES, load, open, session, describe, encode, decode };
