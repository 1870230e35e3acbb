{ A receipt through the driver: open it on the device given as the first argument, sell two items,
  take the payment, close the receipt and the driver. Exit code 0 when every command was accepted.
  Free Pascal: fpc receipt.pas (with -Fl naming the directory of libtamrisk.so when it is not on
  the linker's path). Delphi: add tamrisk.pas to a console project. }
program Receipt;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  Tamrisk;

var
  Failures: Integer = 0;
  Version: array[0..255] of AnsiChar;

procedure Expect(const What: AnsiString; Code: LongInt);
begin
  WriteLn(What, ' ', Code, ' ', EcfResultName(Code));
  if Code <> ECF_OK then
    Inc(Failures);
end;

begin
  if ParamCount <> 1 then
  begin
    WriteLn('usage: receipt DEVICE');
    Halt(2);
  end;
  FillChar(Version, SizeOf(Version), 0);
  ecf_VersaoDLL(@Version[0]);
  WriteLn('driver ', PAnsiChar(@Version[0]));

  Expect('ecf_InicializaDLL', ecf_InicializaDLL(PAnsiChar(AnsiString(ParamStr(1)))));
  if Failures > 0 then
    Halt(1);
  Expect('ecf_VendaItem', ecf_VendaItem('7891000100103', 'CAFE TORRADO 500G', '1000', '1290',
                                        'T1', 'UN', '0'));
  Expect('ecf_VendaItem', ecf_VendaItem('7891000055120', 'ACUCAR REFINADO 1KG', '2000', '350',
                                        'T2', 'KG', '0'));
  Expect('ecf_Pagamento', ecf_Pagamento('01', 'DINHEIRO', '2000'));
  Expect('ecf_FechaCupom', ecf_FechaCupom('OBRIGADO'));
  Expect('ecf_FinalizaDLL', ecf_FinalizaDLL);
  if Failures > 0 then
    Halt(1);
end.
