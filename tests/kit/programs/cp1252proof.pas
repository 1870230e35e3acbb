{ Sells every character of the Windows-1252 table through the Pascal binding, checks that texts it
  cannot send are refused before anything is sent, and prints the register field it reads.
  Then sells a description written in this (UTF-8) file and one given on the command line, as
  plain strings.
  Usage: cp1252proof DEVICE TABLE TEXT     (see binding_cp1252.sh) }
program Cp1252Proof;

{$IFDEF FPC}{$MODE DELPHI}{$CODEPAGE UTF8}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, Tamrisk;

function Run(const Device, TablePath: AnsiString; const Argument: string): AnsiString;
const
  Bad: array[0..3] of UnicodeString = ('SETA '#$2192, 'NUL'#0'CUT', #$0081, 'EMOJI '#$D83D#$DE00);
var
  Literal: string;
  Descriptions: array[0..1] of string;
var
  Table: TextFile;
  Line: AnsiString;
  Text: UnicodeString;
  Data: TRegisterData;
  Code, I: Integer;
begin
  Literal := 'CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™';  { the same as check_cp1252_frames.py's }
  Descriptions[0] := Literal;
  Descriptions[1] := Argument;
  Text := '';
  AssignFile(Table, TablePath);
  Reset(Table);
  while not Eof(Table) do
  begin
    ReadLn(Table, Line);
    if (Line <> '') and (Line[1] <> '#') then
      Text := Text + WideChar(StrToInt('$' + Copy(Line, 4, 4)));
  end;
  CloseFile(Table);
  Data[0] := 'A'; Data[1] := #0; Data[2] := #$81; Data[3] := #$80;
  if Text1252(@Data[0], 4) <> 'A'#0#$0081#$20AC then
    Exit('Text1252');

  if ecf_InicializaDLL(PAnsiChar(Device)) <> ECF_OK then
    Exit('open');
  try
    I := 1;
    while I <= Length(Text) do
    begin
      Code := ecf_VendaItem('1', PAnsiChar(Ansi1252(Copy(Text, I, 62))), '1,000', '1,00', 'T1',
                            'UN', '0');
      if Code <> ECF_OK then
        Exit('sale: ' + EcfResultName(Code));
      Inc(I, 62);
    end;
    for I := 0 to 1 do
    begin
      try
        Code := ecf_VendaItem('1', PAnsiChar(Ansi1252(Descriptions[I], 'description')), '1,000',
                              '1,00', 'T1', 'UN', '0');
      except
        on E: ETamriskText do
        begin
          WriteLn('argument refused: ', E.Message);
          Continue;
        end;
      end;
      if Code <> ECF_OK then
        Exit('sale: ' + EcfResultName(Code));
    end;
    for I := Low(Bad) to High(Bad) do
      try
        ecf_VendaItem('1', PAnsiChar(Ansi1252(Bad[I], 'description')), '1,000', '1,00', 'T1', 'UN', '0');
        Exit('not refused');
      except
        on E: ETamriskText do
          WriteLn('refused: ', E.Message);
      end;
    if ReadRegister('001', Data) <> ECF_OK then
      Exit('register');
    Line := 'register ';
    for I := 0 to 29 do
      Line := Line + LowerCase(IntToHex(Ord(Data[I]), 2));
    WriteLn(Line);
    Result := '';
  finally
    ecf_FinalizaDLL;
  end;
end;

var
  Failure: AnsiString;
begin
  Failure := Run(ParamStr(1), ParamStr(2), ParamStr(3));
  if Failure <> '' then
  begin
    WriteLn('FAIL: ', Failure);
    Halt(1);
  end;
end.
