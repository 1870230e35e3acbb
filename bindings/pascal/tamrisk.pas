{ Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
  Declarations of the 55 exports and the result codes for Free Pascal and Delphi.

  Windows: Tamrisk.dll, standard calling convention (stdcall). Linux: libtamrisk.so.4 (or,
  failing that, libtamrisk.so), the C convention (cdecl). The library is loaded at the first call
  of an export, or by LoadTamrisk (TAMRISK_LIBRARY or LoadTamrisk's argument names another file);
  when it cannot be, that call raises ETamriskLibrary with one line saying what was looked for
  where, which the program may catch (a program that drives the printer only sometimes starts
  without the library). On Unix the unit makes UTF-8 the program's code page for 8-bit strings,
  whatever the locale, so that joined strings keep their accents under LANG=C.
  Texts are PAnsiChar holding Windows-1252 bytes (the printer's code page), never nil (an empty
  string is allowed): Ansi1252 turns a string into them, the same bytes with every compiler,
  locale and machine, and raises ETamriskText, before anything is sent, for a text that cannot go
  as it was written (a character that Windows-1252 lacks, or a zero character, where the library
  would cut the text). A string passed straight as PAnsiChar is sent as its bytes are: UTF-8 with
  Free Pascal on Linux, the machine's code page with Delphi.
  Numbers are decimal texts; ecf_CupomStub alone takes an integer. Every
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

{$IFNDEF FPC}
  {$IF CompilerVersion < 20}  { Delphi before 2009: no Unicode strings, no code page types }
    {$DEFINE TAMRISK_ANSI_ONLY}
  {$IFEND}
{$ENDIF}

uses
{$IFDEF FPC}{$IFDEF UNIX}
  { The string converter of the C library: without it Free Pascal on Unix turns each byte of a
    UTF-8 string into a character of its own when the string becomes a UnicodeString. }
  cwstring,
{$ENDIF}{$ENDIF}
{$IFDEF MSWINDOWS}
  Windows,
{$ELSE}
  dynlibs,
{$ENDIF}
  SysUtils;

type
{$IFDEF TAMRISK_ANSI_ONLY}
  UnicodeString = WideString;
  Win1252String = AnsiString;
{$ELSE}
  { Windows-1252 text: bytes that no assignment converts to another code page. }
  Win1252String = type AnsiString(1252);
{$ENDIF}
  { A text that cannot be sent as it was written; nothing was sent. }
  ETamriskText = class(Exception);
  { The library cannot be loaded, or lacks an export; the message is one line saying which file
    was looked for where, and how to name another. }
  ETamriskLibrary = class(Exception);
  { The 30 bytes of a register, zeros included. }
  TRegisterData = array[0..29] of AnsiChar;

const
{ The library's runtime name, looked for first unless TAMRISK_LIBRARY names another file. }
{$IFDEF MSWINDOWS}
  TamriskLibrary = 'Tamrisk.dll';
{$ELSE}
  TamriskLibrary = 'libtamrisk.so.4';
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

{ The Windows-1252 bytes of Text; ETamriskText for a character that Windows-1252 lacks (its five
  undefined places included) or a zero character. Pass the result as PAnsiChar(Ansi1252('...')).
  Argument, when given, names the export's parameter in the message. }
function Ansi1252(const Text: UnicodeString; const Argument: AnsiString = ''): Win1252String;
  {$IFNDEF TAMRISK_ANSI_ONLY}overload;{$ENDIF}
{$IFNDEF TAMRISK_ANSI_ONLY}
{ The same for an 8-bit string (Free Pascal's plain string, ParamStr, a line read from a file):
  its bytes are read as what they hold, whatever the program's code page: Windows-1252 bytes as
  they are, UTF-8 decoded by the unit itself (on Unix every 8-bit text is taken as UTF-8, the
  system's encoding, so a program run under LANG=C still sends the right bytes), and on Windows
  any other code page converted by the runtime. ETamriskText as above, and on Unix for bytes that
  are not UTF-8. }
function Ansi1252(const Text: RawByteString; const Argument: AnsiString = ''): Win1252String;
  overload;
{$ENDIF}
{ The text of Count Windows-1252 bytes, zeros included; never fails. The five bytes that
  Windows-1252 leaves undefined become the control characters of the same number. }
function Text1252(Data: PAnsiChar; Count: Integer): UnicodeString;
{ Reads a register: the result, and its 30 bytes in Data. }
function ReadRegister(RegisterCode: PAnsiChar; out Data: TRegisterData): LongInt;

{ Loads the library now, if no call has loaded it yet: the file Path names, or else the one
  TAMRISK_LIBRARY names, or else the first of the library's names that loads (libtamrisk.so.4,
  then libtamrisk.so; Tamrisk.dll on Windows). Every export below loads it at its first call, so
  this is needed only to find out early, or to name a file. ETamriskLibrary, with one line
  saying which file was looked for where and how to name another, when none can be loaded. }
procedure LoadTamrisk(const Path: string = '');
{ True once the library is loaded. }
function TamriskLoaded: Boolean;

{ The exports. The first call of any of them loads the library (see LoadTamrisk) and raises
  ETamriskLibrary when it cannot be loaded. }
function ecf_InicializaDLL(device: PAnsiChar): LongInt;
function ecf_FinalizaDLL: LongInt;
function ecf_VersaoDLL(buffer: PAnsiChar): LongInt;
procedure ecf_LogSerial(on_: PAnsiChar);
function ecf_ProximoTimeout(seconds: PAnsiChar): LongInt;
function ecf_EstadoImpressora: LongInt;
function ecf_AbreGaveta: LongInt;
function ecf_LeSensor(sensor: PAnsiChar): LongInt;
function ecf_AvancaLinhas(line_count: PAnsiChar): LongInt;
function ecf_LeRegistrador(register_code: PAnsiChar; register_content: PAnsiChar): LongInt;
function ecf_VendaItem(item_code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; unit_price: PAnsiChar; tax_rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt;
function ecf_CancelaVenda(sale_note: PAnsiChar): LongInt;
function ecf_CancelaCupom(receipt_note: PAnsiChar): LongInt;
function ecf_FechaCupom(closing_note: PAnsiChar): LongInt;
function ecf_Pagamento(payment_form: PAnsiChar; payment_note: PAnsiChar; amount: PAnsiChar): LongInt;
function ecf_ImprimeCabecalho: LongInt;
function ecf_CargaCliche(option: PAnsiChar; cliche_line1: PAnsiChar; cliche_line2: PAnsiChar; cliche_line3: PAnsiChar; cliche_code1: PAnsiChar; cliche_code2: PAnsiChar): LongInt;
function ecf_IdComprador(buyer_line1: PAnsiChar; option: PAnsiChar; buyer_id: PAnsiChar; buyer_line2: PAnsiChar; buyer_line3: PAnsiChar): LongInt;
function ecf_CargaAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar): LongInt;
function ecf_CancelaItem(item_number: PAnsiChar): LongInt;
function ecf_AcrescimoSubtotal(surcharge_note: PAnsiChar; amount: PAnsiChar): LongInt;
function ecf_DescontoSubtotal(discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
function ecf_DescontoItem(option: PAnsiChar; discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
function ecf_ProgramaRelogio(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt;
function ecf_FormaPagamento(payment_form: PAnsiChar; description: PAnsiChar): LongInt;
function ecf_DefineAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar; option: PAnsiChar): LongInt;
function ecf_EspacamentoLinhas(spacing: PAnsiChar): LongInt;
function ecf_CupomStub(stub_number: LongInt): LongInt;
function ecf_Relatorio_XZ(mode: PAnsiChar): LongInt;
function ecf_Propaganda(text_: PAnsiChar): LongInt;
function ecf_CargaNaoVinculado(document_number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt;
function ecf_VinculadoTEF(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
function ecf_Autentica(text_: PAnsiChar): LongInt;
function ecf_NovoEstabelecimento(establishment_id: PAnsiChar; first_registration: PAnsiChar; second_registration: PAnsiChar): LongInt;
function ecf_VinculadoCartao(first_number: PAnsiChar; reference: PAnsiChar; card_code: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
function ecf_Mecanismo(mechanism: PAnsiChar): LongInt;
function ecf_EmiteNaoVinculado(document_number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt;
function ecf_VinculadoNSeq(sequence_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
function ecf_FinalizaRelatorio: LongInt;
function ecf_CortaPapel: LongInt;
function ecf_CMC7ToECF: LongInt;
function ecf_LinhasLivres(line_count: PAnsiChar; text_: PAnsiChar): LongInt;
function ecf_EjetarCheque: LongInt;
function ecf_Vinculado(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; detail: PAnsiChar; option: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
function ecf_Rascunho(text_: PAnsiChar): LongInt;
function ecf_ContrasteTermico(contrast: PAnsiChar): LongInt;
function ecf_CruzarCheque(option: PAnsiChar; cross_line1: PAnsiChar; cross_line2: PAnsiChar; cross_line3: PAnsiChar): LongInt;
function ecf_CodigoBarras(option: PAnsiChar; barcode: PAnsiChar): LongInt;
function ecf_PropagandaEx(text_: PAnsiChar): LongInt;
function ecf_ChancelarCheque(first_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
function ecf_LeECF(mode: PAnsiChar; range_start: PAnsiChar; range_end: PAnsiChar; option: PAnsiChar; capture_path: PAnsiChar): LongInt;
function ecf_Velmora(command_text: PAnsiChar; capture_path: PAnsiChar): LongInt;
function ecf_LeCMC7(capture_path: PAnsiChar): LongInt;
function ecf_ImprimeCheque(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt;
function ecf_ImprimeCheque2(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; message2: PAnsiChar; message3: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; bank_name: PAnsiChar; holder_name: PAnsiChar; check_number: PAnsiChar; branch: PAnsiChar; account: PAnsiChar; layout_path: PAnsiChar): LongInt;

implementation

const
  { Unicode characters of the bytes $80..$9F; the bytes $A0..$FF are Latin-1. }
  High1252: array[0..31] of Word = (
    $20AC, $0081, $201A, $0192, $201E, $2026, $2020, $2021,
    $02C6, $2030, $0160, $2039, $0152, $008D, $017D, $008F,
    $0090, $2018, $2019, $201C, $201D, $2022, $2013, $2014,
    $02DC, $2122, $0161, $203A, $0153, $009D, $017E, $0178);

{ 'description: ' when the argument's name is known. }
function Where(const Argument: AnsiString): AnsiString;
begin
  if Argument = '' then
    Result := ''
  else
    Result := Argument + ': ';
end;

function Ansi1252(const Text: UnicodeString; const Argument: AnsiString): Win1252String;
var
  I, K, B: Integer;
  C: LongWord;
begin
  SetLength(Result, Length(Text));
  for I := 1 to Length(Text) do
  begin
    C := Ord(Text[I]);
    B := -1;
    if (C < $80) or ((C >= $A0) and (C <= $FF)) then
      B := C
    else if C > $FF then
      for K := 0 to 31 do
        if High1252[K] = C then
          B := $80 + K;
    if B < 0 then
    begin
      { A character outside the basic plane is named by its code point, not by its first half. }
      if (C >= $D800) and (C < $DC00) and (I < Length(Text)) then
        if (Ord(Text[I + 1]) >= $DC00) and (Ord(Text[I + 1]) < $E000) then
          C := $10000 + ((C - $D800) shl 10) + (Ord(Text[I + 1]) - $DC00);
      raise ETamriskText.CreateFmt('%scharacter U+%.4X at position %d has no Windows-1252 ' +
        'byte; nothing was sent', [Where(Argument), C, I - 1]);
    end;
    if B = 0 then
      raise ETamriskText.CreateFmt('%szero character at position %d: the library would cut the ' +
        'text there; nothing was sent', [Where(Argument), I - 1]);
    Result[I] := AnsiChar(B);
  end;
end;

{$IFNDEF TAMRISK_ANSI_ONLY}
{ The characters of UTF-8 bytes, decoded here so that no code page setting of the program can
  change them; False for bytes that are not UTF-8. }
function DecodeUtf8(const Text: RawByteString; out Chars: UnicodeString): Boolean;
var
  I, N, Count, Extra: Integer;
  C: LongWord;
begin
  Result := False;
  Chars := '';
  SetLength(Chars, Length(Text));
  Count := 0;
  I := 1;
  N := Length(Text);
  while I <= N do
  begin
    C := Ord(Text[I]);
    if C < $80 then
      Extra := 0
    else if (C >= $C2) and (C <= $DF) then
    begin
      Extra := 1;
      C := C and $1F;
    end
    else if (C >= $E0) and (C <= $EF) then
    begin
      Extra := 2;
      C := C and $0F;
    end
    else if (C >= $F0) and (C <= $F4) then
    begin
      Extra := 3;
      C := C and $07;
    end
    else
      Exit;
    if I + Extra > N then
      Exit;
    Inc(I);
    while Extra > 0 do
    begin
      if (Ord(Text[I]) and $C0) <> $80 then
        Exit;
      C := (C shl 6) or (Ord(Text[I]) and $3F);
      Inc(I);
      Dec(Extra);
    end;
    if ((C >= $D800) and (C < $E000)) or (C > $10FFFF) then
      Exit;
    if C >= $10000 then
    begin
      Inc(Count);
      Chars[Count] := WideChar($D800 + ((C - $10000) shr 10));
      C := $DC00 + ((C - $10000) and $3FF);
    end;
    Inc(Count);
    Chars[Count] := WideChar(C);
  end;
  SetLength(Chars, Count);
  Result := True;
end;

function Ansi1252(const Text: RawByteString; const Argument: AnsiString): Win1252String;
var
  Chars: UnicodeString;
begin
  if StringCodePage(Text) = 1252 then
  begin
    { Already Windows-1252: the same bytes, once the zero and the undefined five are refused. }
    Result := Ansi1252(Text1252(PAnsiChar(Text), Length(Text)), Argument);
    Exit;
  end;
{$IFDEF MSWINDOWS}
  if StringCodePage(Text) <> CP_UTF8 then
  begin
    Result := Ansi1252(UnicodeString(Text), Argument);
    Exit;
  end;
{$ENDIF}
  if not DecodeUtf8(Text, Chars) then
    raise ETamriskText.CreateFmt('%sthe text is not UTF-8 (the system''s encoding); nothing ' +
      'was sent', [Where(Argument)]);
  Result := Ansi1252(Chars, Argument);
end;
{$ENDIF}

function Text1252(Data: PAnsiChar; Count: Integer): UnicodeString;
var
  I, B: Integer;
begin
  SetLength(Result, Count);
  for I := 0 to Count - 1 do
  begin
    B := Ord(Data[I]);
    if (B >= $80) and (B < $A0) then
      Result[I + 1] := WideChar(High1252[B - $80])
    else
      Result[I + 1] := WideChar(B);
  end;
end;

function ReadRegister(RegisterCode: PAnsiChar; out Data: TRegisterData): LongInt;
var
  Buffer: array[0..30] of AnsiChar;
begin
  FillChar(Buffer, SizeOf(Buffer), 0);
  Result := ecf_LeRegistrador(RegisterCode, @Buffer[0]);
  Move(Buffer, Data, SizeOf(Data));
end;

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

{ The library's functions, bound when it is loaded. }
type
  TTamriskExports = record
    ecf_InicializaDLL: function(device: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_FinalizaDLL: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_VersaoDLL: function(buffer: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LogSerial: procedure(on_: PAnsiChar); {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ProximoTimeout: function(seconds: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_EstadoImpressora: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_AbreGaveta: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LeSensor: function(sensor: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_AvancaLinhas: function(line_count: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LeRegistrador: function(register_code: PAnsiChar; register_content: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_VendaItem: function(item_code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; unit_price: PAnsiChar; tax_rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CancelaVenda: function(sale_note: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CancelaCupom: function(receipt_note: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_FechaCupom: function(closing_note: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Pagamento: function(payment_form: PAnsiChar; payment_note: PAnsiChar; amount: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ImprimeCabecalho: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CargaCliche: function(option: PAnsiChar; cliche_line1: PAnsiChar; cliche_line2: PAnsiChar; cliche_line3: PAnsiChar; cliche_code1: PAnsiChar; cliche_code2: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_IdComprador: function(buyer_line1: PAnsiChar; option: PAnsiChar; buyer_id: PAnsiChar; buyer_line2: PAnsiChar; buyer_line3: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CargaAliquota: function(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CancelaItem: function(item_number: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_AcrescimoSubtotal: function(surcharge_note: PAnsiChar; amount: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_DescontoSubtotal: function(discount_note: PAnsiChar; amount: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_DescontoItem: function(option: PAnsiChar; discount_note: PAnsiChar; amount: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ProgramaRelogio: function(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_FormaPagamento: function(payment_form: PAnsiChar; description: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_DefineAliquota: function(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar; option: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_EspacamentoLinhas: function(spacing: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CupomStub: function(stub_number: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Relatorio_XZ: function(mode: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Propaganda: function(text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CargaNaoVinculado: function(document_number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_VinculadoTEF: function(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Autentica: function(text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_NovoEstabelecimento: function(establishment_id: PAnsiChar; first_registration: PAnsiChar; second_registration: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_VinculadoCartao: function(first_number: PAnsiChar; reference: PAnsiChar; card_code: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Mecanismo: function(mechanism: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_EmiteNaoVinculado: function(document_number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_VinculadoNSeq: function(sequence_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_FinalizaRelatorio: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CortaPapel: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CMC7ToECF: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LinhasLivres: function(line_count: PAnsiChar; text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_EjetarCheque: function: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Vinculado: function(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; detail: PAnsiChar; option: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Rascunho: function(text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ContrasteTermico: function(contrast: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CruzarCheque: function(option: PAnsiChar; cross_line1: PAnsiChar; cross_line2: PAnsiChar; cross_line3: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_CodigoBarras: function(option: PAnsiChar; barcode: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_PropagandaEx: function(text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ChancelarCheque: function(first_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LeECF: function(mode: PAnsiChar; range_start: PAnsiChar; range_end: PAnsiChar; option: PAnsiChar; capture_path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_Velmora: function(command_text: PAnsiChar; capture_path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_LeCMC7: function(capture_path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ImprimeCheque: function(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
    ecf_ImprimeCheque2: function(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; message2: PAnsiChar; message3: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; bank_name: PAnsiChar; holder_name: PAnsiChar; check_number: PAnsiChar; branch: PAnsiChar; account: PAnsiChar; layout_path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  end;

var
  Exported: TTamriskExports;
  Loaded: Boolean = False;

procedure NeedLibrary;
begin
  if not Loaded then
    LoadTamrisk;
end;

function ecf_InicializaDLL(device: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_InicializaDLL(device);
end;

function ecf_FinalizaDLL: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_FinalizaDLL();
end;

function ecf_VersaoDLL(buffer: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_VersaoDLL(buffer);
end;

procedure ecf_LogSerial(on_: PAnsiChar);
begin
  NeedLibrary;
  Exported.ecf_LogSerial(on_);
end;

function ecf_ProximoTimeout(seconds: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ProximoTimeout(seconds);
end;

function ecf_EstadoImpressora: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_EstadoImpressora();
end;

function ecf_AbreGaveta: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_AbreGaveta();
end;

function ecf_LeSensor(sensor: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_LeSensor(sensor);
end;

function ecf_AvancaLinhas(line_count: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_AvancaLinhas(line_count);
end;

function ecf_LeRegistrador(register_code: PAnsiChar; register_content: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_LeRegistrador(register_code, register_content);
end;

function ecf_VendaItem(item_code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; unit_price: PAnsiChar; tax_rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_VendaItem(item_code, description, quantity, unit_price, tax_rate, unit_, option);
end;

function ecf_CancelaVenda(sale_note: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CancelaVenda(sale_note);
end;

function ecf_CancelaCupom(receipt_note: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CancelaCupom(receipt_note);
end;

function ecf_FechaCupom(closing_note: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_FechaCupom(closing_note);
end;

function ecf_Pagamento(payment_form: PAnsiChar; payment_note: PAnsiChar; amount: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Pagamento(payment_form, payment_note, amount);
end;

function ecf_ImprimeCabecalho: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ImprimeCabecalho();
end;

function ecf_CargaCliche(option: PAnsiChar; cliche_line1: PAnsiChar; cliche_line2: PAnsiChar; cliche_line3: PAnsiChar; cliche_code1: PAnsiChar; cliche_code2: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CargaCliche(option, cliche_line1, cliche_line2, cliche_line3, cliche_code1, cliche_code2);
end;

function ecf_IdComprador(buyer_line1: PAnsiChar; option: PAnsiChar; buyer_id: PAnsiChar; buyer_line2: PAnsiChar; buyer_line3: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_IdComprador(buyer_line1, option, buyer_id, buyer_line2, buyer_line3);
end;

function ecf_CargaAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CargaAliquota(tax_rate_number, tax_rate);
end;

function ecf_CancelaItem(item_number: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CancelaItem(item_number);
end;

function ecf_AcrescimoSubtotal(surcharge_note: PAnsiChar; amount: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_AcrescimoSubtotal(surcharge_note, amount);
end;

function ecf_DescontoSubtotal(discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_DescontoSubtotal(discount_note, amount);
end;

function ecf_DescontoItem(option: PAnsiChar; discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_DescontoItem(option, discount_note, amount);
end;

function ecf_ProgramaRelogio(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ProgramaRelogio(mode, date, time);
end;

function ecf_FormaPagamento(payment_form: PAnsiChar; description: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_FormaPagamento(payment_form, description);
end;

function ecf_DefineAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar; option: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_DefineAliquota(tax_rate_number, tax_rate, option);
end;

function ecf_EspacamentoLinhas(spacing: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_EspacamentoLinhas(spacing);
end;

function ecf_CupomStub(stub_number: LongInt): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CupomStub(stub_number);
end;

function ecf_Relatorio_XZ(mode: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Relatorio_XZ(mode);
end;

function ecf_Propaganda(text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Propaganda(text_);
end;

function ecf_CargaNaoVinculado(document_number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CargaNaoVinculado(document_number, description, option);
end;

function ecf_VinculadoTEF(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_VinculadoTEF(first_number, reference, amount, document_text, second_number, third_number);
end;

function ecf_Autentica(text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Autentica(text_);
end;

function ecf_NovoEstabelecimento(establishment_id: PAnsiChar; first_registration: PAnsiChar; second_registration: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_NovoEstabelecimento(establishment_id, first_registration, second_registration);
end;

function ecf_VinculadoCartao(first_number: PAnsiChar; reference: PAnsiChar; card_code: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_VinculadoCartao(first_number, reference, card_code, amount, document_text, second_number, third_number);
end;

function ecf_Mecanismo(mechanism: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Mecanismo(mechanism);
end;

function ecf_EmiteNaoVinculado(document_number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_EmiteNaoVinculado(document_number, text_, amount);
end;

function ecf_VinculadoNSeq(sequence_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_VinculadoNSeq(sequence_number, second_number, text_);
end;

function ecf_FinalizaRelatorio: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_FinalizaRelatorio();
end;

function ecf_CortaPapel: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CortaPapel();
end;

function ecf_CMC7ToECF: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CMC7ToECF();
end;

function ecf_LinhasLivres(line_count: PAnsiChar; text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_LinhasLivres(line_count, text_);
end;

function ecf_EjetarCheque: LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_EjetarCheque();
end;

function ecf_Vinculado(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; detail: PAnsiChar; option: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Vinculado(first_number, reference, amount, detail, option, document_text, second_number, third_number);
end;

function ecf_Rascunho(text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Rascunho(text_);
end;

function ecf_ContrasteTermico(contrast: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ContrasteTermico(contrast);
end;

function ecf_CruzarCheque(option: PAnsiChar; cross_line1: PAnsiChar; cross_line2: PAnsiChar; cross_line3: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CruzarCheque(option, cross_line1, cross_line2, cross_line3);
end;

function ecf_CodigoBarras(option: PAnsiChar; barcode: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_CodigoBarras(option, barcode);
end;

function ecf_PropagandaEx(text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_PropagandaEx(text_);
end;

function ecf_ChancelarCheque(first_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ChancelarCheque(first_number, second_number, text_);
end;

function ecf_LeECF(mode: PAnsiChar; range_start: PAnsiChar; range_end: PAnsiChar; option: PAnsiChar; capture_path: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_LeECF(mode, range_start, range_end, option, capture_path);
end;

function ecf_Velmora(command_text: PAnsiChar; capture_path: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_Velmora(command_text, capture_path);
end;

function ecf_LeCMC7(capture_path: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_LeCMC7(capture_path);
end;

function ecf_ImprimeCheque(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ImprimeCheque(amount, amount_in_words, payee, message, city, date, note, section, layout_path);
end;

function ecf_ImprimeCheque2(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; message2: PAnsiChar; message3: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; bank_name: PAnsiChar; holder_name: PAnsiChar; check_number: PAnsiChar; branch: PAnsiChar; account: PAnsiChar; layout_path: PAnsiChar): LongInt;
begin
  NeedLibrary;
  Result := Exported.ecf_ImprimeCheque2(amount, amount_in_words, payee, message, message2, message3, city, date, note, section, bank_name, holder_name, check_number, branch, account, layout_path);
end;

{ Loading the library. }

var
  LoadLock: TRTLCriticalSection;
  LibraryPath: string;
{$IFDEF MSWINDOWS}
  LibraryHandle: HMODULE;
{$ELSE}
  LibraryHandle: TLibHandle;
{$ENDIF}

const
{ The library's names on the loader's search path: the runtime name first (all an application that
  ships the library needs), then the development link's name (a build tree). On Windows they are
  one file. }
{$IFDEF MSWINDOWS}
  LibraryNames: array[0..0] of string = ('Tamrisk.dll');
  Searched = 'in the program''s folder, the system folders and PATH (a 32-bit program needs ' +
    'the 32-bit DLL)';
{$ELSE}
  LibraryNames: array[0..1] of string = ('libtamrisk.so.4', 'libtamrisk.so');
  Searched = 'in LD_LIBRARY_PATH and the system''s library folders';
{$ENDIF}

type
  TLibraryFiles = array of string;

{ The copy of the library shipped with the program: on Unix libtamrisk.so.4 beside the program,
  where the loader does not look by itself (on Windows it looks in the program's folder first, so
  the name alone finds a Tamrisk.dll there). Tried before the system's; none where no such file
  is there. A program built with the Lazarus package also finds the package's own copy on Linux:
  the package puts its folder in the program's library path (rpath). }
function PackagedLibrary: TLibraryFiles;
{$IFNDEF MSWINDOWS}
var
  Beside: string;
{$ENDIF}
begin
  Result := nil;
{$IFNDEF MSWINDOWS}
  Beside := ExtractFilePath(ExpandFileName(ParamStr(0))) + LibraryNames[0];
  if FileExists(Beside) then
  begin
    SetLength(Result, 1);
    Result[0] := Beside;
  end;
{$ENDIF}
end;

{ The files to try, in order: the path given, or else the one TAMRISK_LIBRARY names (alone: a
  wrong path is reported, never passed over); otherwise the package's own copy, then the
  library's names. }
function Candidates(const Path: string): TLibraryFiles;
var
  Named: string;
  I, N: Integer;
begin
  Named := Path;
  if Named = '' then
    Named := GetEnvironmentVariable('TAMRISK_LIBRARY');
  if Named <> '' then
  begin
    Result := nil;
    SetLength(Result, 1);
    Result[0] := Named;
    Exit;
  end;
  Result := PackagedLibrary;
  N := Length(Result);
  SetLength(Result, N + Length(LibraryNames));
  for I := 0 to High(LibraryNames) do
    Result[N + I] := LibraryNames[I];
end;

{ The one line every binding says when the library cannot be loaded: the file looked for, where,
  and how to name another. }
function NotFound(const FileName: string): string;
var
  Where: string;
  I: Integer;
begin
  if FileName = GetEnvironmentVariable('TAMRISK_LIBRARY') then
    Where := 'at the path TAMRISK_LIBRARY gives'
  else
  begin
    Where := 'at that path';
    for I := 0 to High(LibraryNames) do
      if FileName = LibraryNames[I] then
        Where := Searched;
  end;
  Result := 'Tamrisk library ' + FileName + ' not found ' + Where + '; install the tamrisk ' +
    'package, or set TAMRISK_LIBRARY to the library file';
end;

function OpenLibrary(const FileName: string): Boolean;
begin
{$IFDEF MSWINDOWS}
  LibraryHandle := LoadLibrary(PChar(FileName));
  Result := LibraryHandle <> 0;
{$ELSE}
  LibraryHandle := LoadLibrary(FileName);
  Result := LibraryHandle <> NilHandle;
{$ENDIF}
end;

procedure CloseLibrary;
begin
  FreeLibrary(LibraryHandle);
  LibraryHandle := 0;
end;

function Bind(const Name: AnsiString): Pointer;
begin
{$IFDEF MSWINDOWS}
  Result := GetProcAddress(LibraryHandle, PAnsiChar(Name));
{$ELSE}
  Result := GetProcedureAddress(LibraryHandle, Name);
{$ENDIF}
  if Result = nil then
  begin
    CloseLibrary;
    raise ETamriskLibrary.Create('Tamrisk library ' + LibraryPath + ' has no ' + string(Name) +
      ': it is older than this unit; install the current tamrisk package, or set ' +
      'TAMRISK_LIBRARY to a current library file');
  end;
end;

procedure BindAll;
begin
  @Exported.ecf_InicializaDLL := Bind('ecf_InicializaDLL');
  @Exported.ecf_FinalizaDLL := Bind('ecf_FinalizaDLL');
  @Exported.ecf_VersaoDLL := Bind('ecf_VersaoDLL');
  @Exported.ecf_LogSerial := Bind('ecf_LogSerial');
  @Exported.ecf_ProximoTimeout := Bind('ecf_ProximoTimeout');
  @Exported.ecf_EstadoImpressora := Bind('ecf_EstadoImpressora');
  @Exported.ecf_AbreGaveta := Bind('ecf_AbreGaveta');
  @Exported.ecf_LeSensor := Bind('ecf_LeSensor');
  @Exported.ecf_AvancaLinhas := Bind('ecf_AvancaLinhas');
  @Exported.ecf_LeRegistrador := Bind('ecf_LeRegistrador');
  @Exported.ecf_VendaItem := Bind('ecf_VendaItem');
  @Exported.ecf_CancelaVenda := Bind('ecf_CancelaVenda');
  @Exported.ecf_CancelaCupom := Bind('ecf_CancelaCupom');
  @Exported.ecf_FechaCupom := Bind('ecf_FechaCupom');
  @Exported.ecf_Pagamento := Bind('ecf_Pagamento');
  @Exported.ecf_ImprimeCabecalho := Bind('ecf_ImprimeCabecalho');
  @Exported.ecf_CargaCliche := Bind('ecf_CargaCliche');
  @Exported.ecf_IdComprador := Bind('ecf_IdComprador');
  @Exported.ecf_CargaAliquota := Bind('ecf_CargaAliquota');
  @Exported.ecf_CancelaItem := Bind('ecf_CancelaItem');
  @Exported.ecf_AcrescimoSubtotal := Bind('ecf_AcrescimoSubtotal');
  @Exported.ecf_DescontoSubtotal := Bind('ecf_DescontoSubtotal');
  @Exported.ecf_DescontoItem := Bind('ecf_DescontoItem');
  @Exported.ecf_ProgramaRelogio := Bind('ecf_ProgramaRelogio');
  @Exported.ecf_FormaPagamento := Bind('ecf_FormaPagamento');
  @Exported.ecf_DefineAliquota := Bind('ecf_DefineAliquota');
  @Exported.ecf_EspacamentoLinhas := Bind('ecf_EspacamentoLinhas');
  @Exported.ecf_CupomStub := Bind('ecf_CupomStub');
  @Exported.ecf_Relatorio_XZ := Bind('ecf_Relatorio_XZ');
  @Exported.ecf_Propaganda := Bind('ecf_Propaganda');
  @Exported.ecf_CargaNaoVinculado := Bind('ecf_CargaNaoVinculado');
  @Exported.ecf_VinculadoTEF := Bind('ecf_VinculadoTEF');
  @Exported.ecf_Autentica := Bind('ecf_Autentica');
  @Exported.ecf_NovoEstabelecimento := Bind('ecf_NovoEstabelecimento');
  @Exported.ecf_VinculadoCartao := Bind('ecf_VinculadoCartao');
  @Exported.ecf_Mecanismo := Bind('ecf_Mecanismo');
  @Exported.ecf_EmiteNaoVinculado := Bind('ecf_EmiteNaoVinculado');
  @Exported.ecf_VinculadoNSeq := Bind('ecf_VinculadoNSeq');
  @Exported.ecf_FinalizaRelatorio := Bind('ecf_FinalizaRelatorio');
  @Exported.ecf_CortaPapel := Bind('ecf_CortaPapel');
  @Exported.ecf_CMC7ToECF := Bind('ecf_CMC7ToECF');
  @Exported.ecf_LinhasLivres := Bind('ecf_LinhasLivres');
  @Exported.ecf_EjetarCheque := Bind('ecf_EjetarCheque');
  @Exported.ecf_Vinculado := Bind('ecf_Vinculado');
  @Exported.ecf_Rascunho := Bind('ecf_Rascunho');
  @Exported.ecf_ContrasteTermico := Bind('ecf_ContrasteTermico');
  @Exported.ecf_CruzarCheque := Bind('ecf_CruzarCheque');
  @Exported.ecf_CodigoBarras := Bind('ecf_CodigoBarras');
  @Exported.ecf_PropagandaEx := Bind('ecf_PropagandaEx');
  @Exported.ecf_ChancelarCheque := Bind('ecf_ChancelarCheque');
  @Exported.ecf_LeECF := Bind('ecf_LeECF');
  @Exported.ecf_Velmora := Bind('ecf_Velmora');
  @Exported.ecf_LeCMC7 := Bind('ecf_LeCMC7');
  @Exported.ecf_ImprimeCheque := Bind('ecf_ImprimeCheque');
  @Exported.ecf_ImprimeCheque2 := Bind('ecf_ImprimeCheque2');
end;

procedure LoadTamrisk(const Path: string);
var
  Files: TLibraryFiles;
  I: Integer;
begin
  if Loaded then
    Exit;
  EnterCriticalSection(LoadLock);
  try
    if Loaded then
      Exit;
    Files := Candidates(Path);
    for I := 0 to High(Files) do
    begin
      LibraryPath := Files[I];
      if OpenLibrary(LibraryPath) then
        Break;
    end;
    if LibraryHandle = 0 then
      raise ETamriskLibrary.Create(NotFound(Files[0]));
    BindAll;
{$IFDEF FPC}
    WriteBarrier;  { every function is bound before another thread sees Loaded }
{$ENDIF}
    Loaded := True;
  finally
    LeaveCriticalSection(LoadLock);
  end;
end;

function TamriskLoaded: Boolean;
begin
  Result := Loaded;
end;

initialization
{$IFDEF FPC}{$IFDEF UNIX}
  { 8-bit text on Unix is UTF-8, whatever the locale says: under LANG=C (cron, services,
    containers) cwstring would make ASCII the program's code page, and every join of strings
    ('CAFÉ ' + ParamStr(1), Format) would turn each accent into '?' before this unit sees it. }
  SetMultiByteConversionCodePage(CP_UTF8);
  SetMultiByteRTLFileSystemCodePage(CP_UTF8);
{$ENDIF}{$ENDIF}
{$IFDEF FPC}
  InitCriticalSection(LoadLock);
{$ELSE}
  InitializeCriticalSection(LoadLock);
{$ENDIF}
finalization
{$IFDEF FPC}
  DoneCriticalSection(LoadLock);
{$ELSE}
  DeleteCriticalSection(LoadLock);
{$ENDIF}
end.
