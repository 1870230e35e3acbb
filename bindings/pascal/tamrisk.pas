{ Tamrisk: driver library for Brazilian fiscal receipt printers (ECF).
  Declarations of the 55 exports and the result codes for Free Pascal and Delphi.

  Windows: Tamrisk.dll, standard calling convention (stdcall). Linux: libtamrisk.so.4, the C
  convention (cdecl). Texts are PAnsiChar holding Windows-1252 bytes (the printer's code page), never
  nil (an empty string is allowed): Ansi1252 turns a Unicode string into them, the same bytes with
  every compiler and on every machine, and raises ETamriskText, before anything is sent, for a
  text that cannot go as it was written (a character that Windows-1252 lacks, or a zero
  character, where the library would cut the text). A plain string literal or AnsiString is sent
  as its bytes are: UTF-8 with Free Pascal on Linux, the machine's code page with Delphi.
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
function ecf_AvancaLinhas(line_count: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeRegistrador(register_code: PAnsiChar; register_content: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VendaItem(item_code: PAnsiChar; description: PAnsiChar; quantity: PAnsiChar; unit_price: PAnsiChar; tax_rate: PAnsiChar; unit_: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaVenda(sale_note: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaCupom(receipt_note: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FechaCupom(closing_note: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Pagamento(payment_form: PAnsiChar; payment_note: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCabecalho: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaCliche(option: PAnsiChar; cliche_line1: PAnsiChar; cliche_line2: PAnsiChar; cliche_line3: PAnsiChar; cliche_code1: PAnsiChar; cliche_code2: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_IdComprador(buyer_line1: PAnsiChar; option: PAnsiChar; buyer_id: PAnsiChar; buyer_line2: PAnsiChar; buyer_line3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CancelaItem(item_number: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_AcrescimoSubtotal(surcharge_note: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DescontoSubtotal(discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DescontoItem(option: PAnsiChar; discount_note: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ProgramaRelogio(mode: PAnsiChar; date: PAnsiChar; time: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FormaPagamento(payment_form: PAnsiChar; description: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_DefineAliquota(tax_rate_number: PAnsiChar; tax_rate: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EspacamentoLinhas(spacing: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CupomStub(stub_number: LongInt): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Relatorio_XZ(mode: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Propaganda(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CargaNaoVinculado(document_number: PAnsiChar; description: PAnsiChar; option: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoTEF(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Autentica(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_NovoEstabelecimento(establishment_id: PAnsiChar; first_registration: PAnsiChar; second_registration: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoCartao(first_number: PAnsiChar; reference: PAnsiChar; card_code: PAnsiChar; amount: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Mecanismo(mechanism: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EmiteNaoVinculado(document_number: PAnsiChar; text_: PAnsiChar; amount: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_VinculadoNSeq(sequence_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_FinalizaRelatorio: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CortaPapel: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CMC7ToECF: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LinhasLivres(line_count: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_EjetarCheque: LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Vinculado(first_number: PAnsiChar; reference: PAnsiChar; amount: PAnsiChar; detail: PAnsiChar; option: PAnsiChar; document_text: PAnsiChar; second_number: PAnsiChar; third_number: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Rascunho(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ContrasteTermico(contrast: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CruzarCheque(option: PAnsiChar; cross_line1: PAnsiChar; cross_line2: PAnsiChar; cross_line3: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_CodigoBarras(option: PAnsiChar; barcode: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_PropagandaEx(text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ChancelarCheque(first_number: PAnsiChar; second_number: PAnsiChar; text_: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeECF(mode: PAnsiChar; range_start: PAnsiChar; range_end: PAnsiChar; option: PAnsiChar; capture_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_Velmora(command_text: PAnsiChar; capture_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_LeCMC7(capture_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCheque(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; layout_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;
function ecf_ImprimeCheque2(amount: PAnsiChar; amount_in_words: PAnsiChar; payee: PAnsiChar; message: PAnsiChar; message2: PAnsiChar; message3: PAnsiChar; city: PAnsiChar; date: PAnsiChar; note: PAnsiChar; section: PAnsiChar; bank_name: PAnsiChar; holder_name: PAnsiChar; check_number: PAnsiChar; branch: PAnsiChar; account: PAnsiChar; layout_path: PAnsiChar): LongInt;
  {$IFDEF MSWINDOWS}stdcall;{$ELSE}cdecl;{$ENDIF} external TamriskLibrary;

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

end.
