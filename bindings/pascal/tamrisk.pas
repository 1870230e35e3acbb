{ Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
  Declarations of the 55 exports and the result codes for Free Pascal and Delphi.

  Windows: Tamrisk.dll, standard calling convention (stdcall). Linux: libtamrisk.so.4, the C
  convention (cdecl). Texts are PAnsiChar in the ANSI code page (Windows-1252), never nil (an empty
  string is allowed); numbers are decimal texts; ecf_CupomStub alone takes an integer. Every
  printer command returns the printer's status byte, ECF_OK (33) when it was accepted, or one of
  the driver's result codes below. Calls from several threads take turns. }
unit Tamrisk;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$IFDEF UNIX}
    { A Free Pascal program that calls a C shared library must itself link the C library, or the
      dynamic loader aborts with an assertion when the program exits. }
    {$LINKLIB c}
  {$ENDIF}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  TamriskLibrary = 'Tamrisk.dll';
{$ELSE}
  TamriskLibrary = 'tamrisk';  { links -ltamrisk; loads libtamrisk.so.4 at run time }
{$ENDIF}

  { Result codes. A printer status byte shares this range and is returned unchanged. }
  ECF_ALREADY_OPEN = 1;        { ecf_InicializaDLL while open; the serial port was still held }
  ECF_NOT_OPEN = 2;            { the driver is not open }
  ECF_PORT_OPEN_FAILED = 3;    { the serial port cannot be opened (missing, or held elsewhere) }
  ECF_PORT_CONFIG_FAILED = 4;  { the serial port cannot be configured }
  ECF_PORT_NOT_OPEN = 5;       { the serial port is not open }
  ECF_TX_PENDING = 6;          { a transmission is still pending on the port }
  ECF_BUFFER_LIMIT = 7;        { the frame or the expected reply exceeds the channel's limit }
  ECF_CTS_TIMEOUT = 8;         { the printer holds CTS low; or the fiscal library refused the device }
  ECF_TX_ERROR = 9;            { transmission error }
  ECF_REPLY_INCOMPLETE = 10;   { the reply is incomplete or did not come in time }
  ECF_RX_ERROR = 11;           { reception error }
  ECF_PURGE_FAILED = 12;       { the port's queues cannot be purged }
  ECF_FRAMING_ERROR = 13;      { framing error on the line }
  ECF_OVERRUN_ERROR = 14;      { overrun error on the line }
  ECF_BREAK_DETECTED = 15;     { break detected on the line }
  ECF_DEVICE_ERROR = 16;       { device error during the exchange }
  ECF_RX_OVERFLOW = 17;        { receive buffer overflow }
  ECF_PARITY_ERROR = 18;       { parity error on the line }
  ECF_TX_FULL = 19;            { transmit buffer full }
  ECF_FILE_ERROR = 20;         { a file cannot be opened or created; or no fiscal library loaded }
  ECF_LAYOUT_SECTION = 21;     { check layout: section missing or empty }
  ECF_LAYOUT_VALOR = 22;       { check layout: "Valor" missing or malformed }
  ECF_LAYOUT_EXTENSO = 23;     { check layout: "Extenso" missing or malformed }
  ECF_LAYOUT_FAVORECIDO = 24;  { check layout: "Favorecido" missing or malformed }
  ECF_LAYOUT_CIDADE = 25;      { check layout: "Cidade" missing or malformed }
  ECF_LAYOUT_MENSAGEM = 26;    { check layout: "Mensagem", "Mensagem2" or "Mensagem3" }
  ECF_LAYOUT_DATA = 27;        { check layout: "Data" missing or malformed }
  ECF_LAYOUT_SPACING = 28;     { check layout: "eSpacamento", "ColBanco" or "ColConta" }
  ECF_CHANNEL_FAILURE = 29;    { a serial channel failure without a code of its own }
  ECF_OK = 33;                 { the printer answered '!', or the driver completed the operation }

{ The name of a result code ('ECF_OK'), or 'status N' for a printer status byte passed through. }
function EcfResultName(Code: LongInt): AnsiString;

function ecf_InicializaDLL(device: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FinalizaDLL: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VersaoDLL(buffer: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
procedure ecf_LogSerial(on_: PAnsiChar);
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ProximoTimeout(seconds: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EstadoImpressora: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_AbreGaveta: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeSensor(sensor: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_AvancaLinhas(count: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeRegistrador(reg: PAnsiChar; out31: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VendaItem(code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; price: PAnsiChar; rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaVenda(field8: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaCupom(field8: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FechaCupom(field8: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Pagamento(form: PAnsiChar; text10: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCabecalho: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaCliche(option: PAnsiChar; line1: PAnsiChar; line2: PAnsiChar; line3: PAnsiChar; field3a: PAnsiChar; field3b: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_IdComprador(text40a: PAnsiChar; option: PAnsiChar; field18: PAnsiChar; text40b: PAnsiChar; text40c: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaAliquota(number: PAnsiChar; rate: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaItem(item: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_AcrescimoSubtotal(text10: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DescontoSubtotal(text10: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DescontoItem(option: PAnsiChar; text10: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ProgramaRelogio(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FormaPagamento(number: PAnsiChar; description: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DefineAliquota(number: PAnsiChar; rate: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EspacamentoLinhas(spacing: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CupomStub(number: LongInt): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Relatorio_XZ(mode: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Propaganda(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaNaoVinculado(number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoTEF(number1: PAnsiChar; field16: PAnsiChar; amount: PAnsiChar; text_: PAnsiChar; number2: PAnsiChar; number3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Autentica(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_NovoEstabelecimento(field18: PAnsiChar; field15a: PAnsiChar; field15b: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoCartao(number1: PAnsiChar; field16: PAnsiChar; field4: PAnsiChar; amount: PAnsiChar; text_: PAnsiChar; number2: PAnsiChar; number3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Mecanismo(mechanism: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EmiteNaoVinculado(number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoNSeq(sequence: PAnsiChar; number2: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FinalizaRelatorio: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CortaPapel: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CMC7ToECF: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LinhasLivres(count: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EjetarCheque: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Vinculado(number1: PAnsiChar; field16: PAnsiChar; amount: PAnsiChar; field20: PAnsiChar; option: PAnsiChar; text_: PAnsiChar; number2: PAnsiChar; number3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Rascunho(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ContrasteTermico(contrast: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CruzarCheque(option: PAnsiChar; line1: PAnsiChar; line2: PAnsiChar; line3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CodigoBarras(option: PAnsiChar; barcode: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_PropagandaEx(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ChancelarCheque(number1: PAnsiChar; number2: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeECF(mode: PAnsiChar; field8a: PAnsiChar; field8b: PAnsiChar; option: PAnsiChar; path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Velmora(command: PAnsiChar; path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeCMC7(path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCheque(p1: PAnsiChar; p2: PAnsiChar; p3: PAnsiChar; p4: PAnsiChar; p5: PAnsiChar; p6: PAnsiChar; p7: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCheque2(p1: PAnsiChar; p2: PAnsiChar; p3: PAnsiChar; p4: PAnsiChar; p5: PAnsiChar; p6: PAnsiChar; p7: PAnsiChar; p8: PAnsiChar; p9: PAnsiChar; section: PAnsiChar; p11: PAnsiChar; p12: PAnsiChar; p13: PAnsiChar; p14: PAnsiChar; p15: PAnsiChar; layout_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;

implementation

function EcfResultName(Code: LongInt): AnsiString;
begin
  case Code of
    ECF_ALREADY_OPEN: Result := 'ECF_ALREADY_OPEN';
    ECF_NOT_OPEN: Result := 'ECF_NOT_OPEN';
    ECF_PORT_OPEN_FAILED: Result := 'ECF_PORT_OPEN_FAILED';
    ECF_PORT_CONFIG_FAILED: Result := 'ECF_PORT_CONFIG_FAILED';
    ECF_PORT_NOT_OPEN: Result := 'ECF_PORT_NOT_OPEN';
    ECF_TX_PENDING: Result := 'ECF_TX_PENDING';
    ECF_BUFFER_LIMIT: Result := 'ECF_BUFFER_LIMIT';
    ECF_CTS_TIMEOUT: Result := 'ECF_CTS_TIMEOUT';
    ECF_TX_ERROR: Result := 'ECF_TX_ERROR';
    ECF_REPLY_INCOMPLETE: Result := 'ECF_REPLY_INCOMPLETE';
    ECF_RX_ERROR: Result := 'ECF_RX_ERROR';
    ECF_PURGE_FAILED: Result := 'ECF_PURGE_FAILED';
    ECF_FRAMING_ERROR: Result := 'ECF_FRAMING_ERROR';
    ECF_OVERRUN_ERROR: Result := 'ECF_OVERRUN_ERROR';
    ECF_BREAK_DETECTED: Result := 'ECF_BREAK_DETECTED';
    ECF_DEVICE_ERROR: Result := 'ECF_DEVICE_ERROR';
    ECF_RX_OVERFLOW: Result := 'ECF_RX_OVERFLOW';
    ECF_PARITY_ERROR: Result := 'ECF_PARITY_ERROR';
    ECF_TX_FULL: Result := 'ECF_TX_FULL';
    ECF_FILE_ERROR: Result := 'ECF_FILE_ERROR';
    ECF_LAYOUT_SECTION: Result := 'ECF_LAYOUT_SECTION';
    ECF_LAYOUT_VALOR: Result := 'ECF_LAYOUT_VALOR';
    ECF_LAYOUT_EXTENSO: Result := 'ECF_LAYOUT_EXTENSO';
    ECF_LAYOUT_FAVORECIDO: Result := 'ECF_LAYOUT_FAVORECIDO';
    ECF_LAYOUT_CIDADE: Result := 'ECF_LAYOUT_CIDADE';
    ECF_LAYOUT_MENSAGEM: Result := 'ECF_LAYOUT_MENSAGEM';
    ECF_LAYOUT_DATA: Result := 'ECF_LAYOUT_DATA';
    ECF_LAYOUT_SPACING: Result := 'ECF_LAYOUT_SPACING';
    ECF_CHANNEL_FAILURE: Result := 'ECF_CHANNEL_FAILURE';
    ECF_OK: Result := 'ECF_OK';
  else
    Str(Code, Result);
    Result := 'status ' + Result;
  end;
end;

end.
