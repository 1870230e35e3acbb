{ Sells descriptions that a program builds by joining strings, as Pascal programs do: a literal
  joined with a command-line argument, with a line read from a UTF-8 file, through Format, and
  the same joins assigned to a UTF8String and to a Win1252String. Under any locale (LC_ALL=C
  included) each must reach the printer as the Windows-1252 bytes of the text, never '?'.
  Usage: pascaljoins DEVICE FILE ARGUMENT     (see binding_pascal.sh) }
program PascalJoins;

{$IFDEF FPC}{$MODE DELPHI}{$CODEPAGE UTF8}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, Tamrisk;

var
  Failures: Integer = 0;

procedure Sell(const What: string; Description: PAnsiChar);
var
  Code: LongInt;
begin
  Code := ecf_VendaItem('1', Description, '1,000', '1,00', 'T1', 'UN', '0');
  WriteLn(What, ': ', EcfResultName(Code));
  if Code <> ECF_OK then
    Inc(Failures);
end;

var
  Input: TextFile;
  Line, Joined: string;
  U: UTF8String;
  W: Win1252String;
begin
  AssignFile(Input, ParamStr(2));
  Reset(Input);
  ReadLn(Input, Line);
  CloseFile(Input);
  if ecf_InicializaDLL(PAnsiChar(AnsiString(ParamStr(1)))) <> ECF_OK then
    Halt(1);
  try
    Sell('literal + argument', PAnsiChar(Ansi1252('CAFÉ ' + ParamStr(3))));
    Sell('literal + line', PAnsiChar(Ansi1252('AÇÚCAR ' + Line)));
    Sell('Format', PAnsiChar(Ansi1252(Format('%s %s', ['PÃO', Line]))));
    Joined := 'CAFÉ';
    Joined := Joined + ' ' + ParamStr(3);
    Sell('string + argument', PAnsiChar(Ansi1252(Joined)));
    U := 'CAFÉ ' + ParamStr(3);
    Sell('UTF8String', PAnsiChar(Ansi1252(U)));
    W := 'AÇÚCAR ' + Line;
    Sell('Win1252String', PAnsiChar(W));
    W := Format('%s %s', ['PÃO', Line]);
    Sell('Win1252String Format', PAnsiChar(W));
  finally
    ecf_FinalizaDLL;
  end;
  if Failures > 0 then
    Halt(1);
end.
