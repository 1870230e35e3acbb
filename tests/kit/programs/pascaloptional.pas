{ A program that drives the printer only sometimes: it starts without the library, catches the
  error of its first call (ETamriskLibrary, one line), carries on, then loads the library from
  the path it is given and reads the driver's version.
  Usage: pascaloptional LIBRARY_PATH     (run where the library cannot be found by name) }
program PascalOptional;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, Tamrisk;

var
  Version: array[0..255] of AnsiChar;
begin
  WriteLn('started');
  try
    ecf_EstadoImpressora;
    WriteLn('FAIL: the call without the library raised nothing');
    Halt(1);
  except
    on E: ETamriskLibrary do
      WriteLn('no library: ', E.Message);
  end;
  if TamriskLoaded then
  begin
    WriteLn('FAIL: loaded after the failure');
    Halt(1);
  end;
  LoadTamrisk(ParamStr(1));
  FillChar(Version, SizeOf(Version), 0);
  ecf_VersaoDLL(@Version[0]);
  WriteLn('driver ', PAnsiChar(@Version[0]));
end.
