{ A receipt through the driver: open it on the device given as the first argument, load the tax
  rate and the payment form the sale uses, sell two items, take the payment, close the receipt,
  read the receipt's total and close the driver. Amounts are texts in the printer's format:
  quantities '1,000', prices and payments '12,90'. Accented texts go through Ansi1252, which gives
  the same Windows-1252 bytes with every compiler and locale (this file is UTF-8, with a byte order
  mark for Delphi and the CODEPAGE directive for Free Pascal). The driver is closed in a
  try..finally block, however the sale ends.
  Exit code 0 when every command was accepted.
  Free Pascal: fpc receipt.pas (the library is loaded by LoadTamrisk below: its folder in
  LD_LIBRARY_PATH when it is not a system one, or TAMRISK_LIBRARY naming the file; a missing one
  is reported in one line). Delphi: add tamrisk.pas to a console project. }
program Receipt;

{$IFDEF FPC}{$MODE DELPHI}{$CODEPAGE UTF8}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, Tamrisk;

var
  Version: array[0..255] of AnsiChar;
  Total: TRegisterData;
  Ok: Boolean;

function Expect(const What: AnsiString; Code: LongInt): Boolean;
begin
  WriteLn(What, ' ', EcfResultName(Code));
  Result := Code = ECF_OK;
end;

begin
  if ParamCount <> 1 then
  begin
    WriteLn('usage: receipt DEVICE');
    Halt(2);
  end;
  try
    LoadTamrisk;  { now rather than at the first call, to report a missing library first }
  except
    on E: ETamriskLibrary do
    begin
      WriteLn(ErrOutput, E.Message);
      Halt(1);
    end;
  end;
  FillChar(Version, SizeOf(Version), 0);
  ecf_VersaoDLL(@Version[0]);
  WriteLn('driver ', PAnsiChar(@Version[0]));

  if not Expect('ecf_InicializaDLL', ecf_InicializaDLL(PAnsiChar(AnsiString(ParamStr(1))))) then
    Halt(1);
  try
    Ok := Expect('ecf_CargaAliquota', ecf_CargaAliquota('01', '1800'))  { 18,00 % }
      and Expect('ecf_FormaPagamento', ecf_FormaPagamento('01', 'DINHEIRO'))
      and Expect('ecf_VendaItem', ecf_VendaItem('7891000100103',
            PAnsiChar(Ansi1252('CAFÉ TORRADO 500G')), '1,000', '12,90', 'T1', 'UN', '0'))
      and Expect('ecf_VendaItem', ecf_VendaItem('7891000055120',
            PAnsiChar(Ansi1252('AÇÚCAR REFINADO 1KG')), '2,000', '3,50', 'T1', 'KG', '0'))
      and Expect('ecf_Pagamento', ecf_Pagamento('01', 'DINHEIRO', '20,00'))
      and Expect('ecf_FechaCupom', ecf_FechaCupom('OBRIGADO'))
      and Expect('ecf_LeRegistrador', ReadRegister('020', Total));  { the total, in cents }
    if Ok then
      WriteLn('receipt total: ', Total);
  finally
    ecf_FinalizaDLL;
  end;
  if not Ok then
    Halt(1);
end.
