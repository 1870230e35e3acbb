{ Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
  Declarations of the 55 exports and the result codes for Free Pascal and Delphi.

  Windows: Tamrisk.dll, standard calling convention (stdcall). Linux: libtamrisk.so.4, the C
  convention (cdecl). The library is loaded when the program starts (TAMRISK_LIBRARY names another
  file); when it cannot be, the program stops with one line saying what was looked for where.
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
  { The 30 bytes of a register, zeros included. }
  TRegisterData = array[0..29] of AnsiChar;

const
{ The library loaded unless TAMRISK_LIBRARY names another file. }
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

{ The exports, bound when the program starts (see LoadTamrisk below); a library that cannot be
  loaded stops the program with one line saying which file was looked for, where, and how to
  name another. }
var
  ecf_InicializaDLL: function(device: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_FinalizaDLL: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_VersaoDLL: function(buffer: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LogSerial: procedure(on_: PAnsiChar);
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ProximoTimeout: function(seconds: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_EstadoImpressora: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_AbreGaveta: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LeSensor: function(sensor: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_AvancaLinhas: function(line_count: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LeRegistrador: function(register_code: PAnsiChar; register_content: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_VendaItem: function(item_code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; unit_price: PAnsiChar; tax_rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CancelaVenda: function(sale_note: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CancelaCupom: function(receipt_note: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_FechaCupom: function(closing_note: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Pagamento: function(payment_form: PAnsiChar; payment_note: PAnsiChar; amount: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ImprimeCabecalho: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CargaCliche: function(option: PAnsiChar; cliche_line1: PAnsiChar; cliche_line2: PAnsiChar; cliche_line3: PAnsiChar; cliche_code1: PAnsiChar; cliche_code2: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_IdComprador: function(buyer_line1: PAnsiChar; option: PAnsiChar; buyer_id: PAnsiChar; buyer_line2: PAnsiChar; buyer_line3: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CargaAliquota: function(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CancelaItem: function(item_number: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_AcrescimoSubtotal: function(surcharge_note: PAnsiChar; amount: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_DescontoSubtotal: function(discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_DescontoItem: function(option: PAnsiChar; discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ProgramaRelogio: function(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_FormaPagamento: function(payment_form: PAnsiChar; description: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_DefineAliquota: function(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar; option: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_EspacamentoLinhas: function(spacing: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CupomStub: function(stub_number: LongInt): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Relatorio_XZ: function(mode: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Propaganda: function(text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CargaNaoVinculado: function(document_number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_VinculadoTEF: function(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Autentica: function(text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_NovoEstabelecimento: function(establishment_id: PAnsiChar; first_registration: PAnsiChar; second_registration: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_VinculadoCartao: function(first_number: PAnsiChar; reference: PAnsiChar; card_code: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Mecanismo: function(mechanism: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_EmiteNaoVinculado: function(document_number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_VinculadoNSeq: function(sequence_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_FinalizaRelatorio: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CortaPapel: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CMC7ToECF: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LinhasLivres: function(line_count: PAnsiChar; text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_EjetarCheque: function: LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Vinculado: function(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; detail: PAnsiChar; option: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Rascunho: function(text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ContrasteTermico: function(contrast: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CruzarCheque: function(option: PAnsiChar; cross_line1: PAnsiChar; cross_line2: PAnsiChar; cross_line3: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_CodigoBarras: function(option: PAnsiChar; barcode: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_PropagandaEx: function(text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ChancelarCheque: function(first_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LeECF: function(mode: PAnsiChar; range_start: PAnsiChar; range_end: PAnsiChar; option: PAnsiChar; capture_path: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_Velmora: function(command_text: PAnsiChar; capture_path: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_LeCMC7: function(capture_path: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ImprimeCheque: function(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  ecf_ImprimeCheque2: function(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; message2: PAnsiChar; message3: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; bank_name: PAnsiChar; holder_name: PAnsiChar; check_number: PAnsiChar; branch: PAnsiChar; account: PAnsiChar; layout_path: PAnsiChar): LongInt;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};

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

{ Loading the library. }

var
  LibraryPath: string;
{$IFDEF MSWINDOWS}
  LibraryHandle: HMODULE;
{$ELSE}
  LibraryHandle: TLibHandle;
{$ENDIF}

procedure Stop(const Message: string);
begin
{$IFDEF MSWINDOWS}
  if not IsConsole then
    MessageBox(0, PChar(Message), 'Tamrisk', MB_ICONERROR)
  else
{$ENDIF}
    WriteLn(ErrOutput, Message);
  Halt(1);
end;

procedure Bind(Target: PPointer; const Name: AnsiString);
begin
{$IFDEF MSWINDOWS}
  Target^ := GetProcAddress(LibraryHandle, PAnsiChar(Name));
{$ELSE}
  Target^ := GetProcedureAddress(LibraryHandle, Name);
{$ENDIF}
  if Target^ = nil then
    Stop('Tamrisk library ' + LibraryPath + ' has no ' + string(Name) + ': it is older than ' +
      'this unit; install the current tamrisk package, or set TAMRISK_LIBRARY to a current ' +
      'library file');
end;

procedure LoadTamrisk;
var
  Where: string;
begin
  LibraryPath := GetEnvironmentVariable('TAMRISK_LIBRARY');
  if LibraryPath = '' then
    LibraryPath := TamriskLibrary;
{$IFDEF MSWINDOWS}
  LibraryHandle := LoadLibrary(PChar(LibraryPath));
  if LibraryHandle = 0 then
{$ELSE}
  LibraryHandle := LoadLibrary(LibraryPath);
  if LibraryHandle = NilHandle then
{$ENDIF}
  begin
    if LibraryPath <> TamriskLibrary then
      Where := 'at the path TAMRISK_LIBRARY gives'
    else
{$IFDEF MSWINDOWS}
      Where := 'in the program''s folder, the system folders and PATH (a 32-bit program ' +
        'needs the 32-bit DLL)';
{$ELSE}
      Where := 'in LD_LIBRARY_PATH and the system''s library folders';
{$ENDIF}
    Stop('Tamrisk library ' + LibraryPath + ' not found ' + Where + '; install the tamrisk ' +
      'package, or set TAMRISK_LIBRARY to the library file');
  end;
  Bind(@@ecf_InicializaDLL, 'ecf_InicializaDLL');
  Bind(@@ecf_FinalizaDLL, 'ecf_FinalizaDLL');
  Bind(@@ecf_VersaoDLL, 'ecf_VersaoDLL');
  Bind(@@ecf_LogSerial, 'ecf_LogSerial');
  Bind(@@ecf_ProximoTimeout, 'ecf_ProximoTimeout');
  Bind(@@ecf_EstadoImpressora, 'ecf_EstadoImpressora');
  Bind(@@ecf_AbreGaveta, 'ecf_AbreGaveta');
  Bind(@@ecf_LeSensor, 'ecf_LeSensor');
  Bind(@@ecf_AvancaLinhas, 'ecf_AvancaLinhas');
  Bind(@@ecf_LeRegistrador, 'ecf_LeRegistrador');
  Bind(@@ecf_VendaItem, 'ecf_VendaItem');
  Bind(@@ecf_CancelaVenda, 'ecf_CancelaVenda');
  Bind(@@ecf_CancelaCupom, 'ecf_CancelaCupom');
  Bind(@@ecf_FechaCupom, 'ecf_FechaCupom');
  Bind(@@ecf_Pagamento, 'ecf_Pagamento');
  Bind(@@ecf_ImprimeCabecalho, 'ecf_ImprimeCabecalho');
  Bind(@@ecf_CargaCliche, 'ecf_CargaCliche');
  Bind(@@ecf_IdComprador, 'ecf_IdComprador');
  Bind(@@ecf_CargaAliquota, 'ecf_CargaAliquota');
  Bind(@@ecf_CancelaItem, 'ecf_CancelaItem');
  Bind(@@ecf_AcrescimoSubtotal, 'ecf_AcrescimoSubtotal');
  Bind(@@ecf_DescontoSubtotal, 'ecf_DescontoSubtotal');
  Bind(@@ecf_DescontoItem, 'ecf_DescontoItem');
  Bind(@@ecf_ProgramaRelogio, 'ecf_ProgramaRelogio');
  Bind(@@ecf_FormaPagamento, 'ecf_FormaPagamento');
  Bind(@@ecf_DefineAliquota, 'ecf_DefineAliquota');
  Bind(@@ecf_EspacamentoLinhas, 'ecf_EspacamentoLinhas');
  Bind(@@ecf_CupomStub, 'ecf_CupomStub');
  Bind(@@ecf_Relatorio_XZ, 'ecf_Relatorio_XZ');
  Bind(@@ecf_Propaganda, 'ecf_Propaganda');
  Bind(@@ecf_CargaNaoVinculado, 'ecf_CargaNaoVinculado');
  Bind(@@ecf_VinculadoTEF, 'ecf_VinculadoTEF');
  Bind(@@ecf_Autentica, 'ecf_Autentica');
  Bind(@@ecf_NovoEstabelecimento, 'ecf_NovoEstabelecimento');
  Bind(@@ecf_VinculadoCartao, 'ecf_VinculadoCartao');
  Bind(@@ecf_Mecanismo, 'ecf_Mecanismo');
  Bind(@@ecf_EmiteNaoVinculado, 'ecf_EmiteNaoVinculado');
  Bind(@@ecf_VinculadoNSeq, 'ecf_VinculadoNSeq');
  Bind(@@ecf_FinalizaRelatorio, 'ecf_FinalizaRelatorio');
  Bind(@@ecf_CortaPapel, 'ecf_CortaPapel');
  Bind(@@ecf_CMC7ToECF, 'ecf_CMC7ToECF');
  Bind(@@ecf_LinhasLivres, 'ecf_LinhasLivres');
  Bind(@@ecf_EjetarCheque, 'ecf_EjetarCheque');
  Bind(@@ecf_Vinculado, 'ecf_Vinculado');
  Bind(@@ecf_Rascunho, 'ecf_Rascunho');
  Bind(@@ecf_ContrasteTermico, 'ecf_ContrasteTermico');
  Bind(@@ecf_CruzarCheque, 'ecf_CruzarCheque');
  Bind(@@ecf_CodigoBarras, 'ecf_CodigoBarras');
  Bind(@@ecf_PropagandaEx, 'ecf_PropagandaEx');
  Bind(@@ecf_ChancelarCheque, 'ecf_ChancelarCheque');
  Bind(@@ecf_LeECF, 'ecf_LeECF');
  Bind(@@ecf_Velmora, 'ecf_Velmora');
  Bind(@@ecf_LeCMC7, 'ecf_LeCMC7');
  Bind(@@ecf_ImprimeCheque, 'ecf_ImprimeCheque');
  Bind(@@ecf_ImprimeCheque2, 'ecf_ImprimeCheque2');
end;

initialization
  LoadTamrisk;
end.
