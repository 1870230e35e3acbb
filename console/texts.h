// The console's own texts. They are shown by the ANSI window functions, so they are stored in the
// Windows-1252 code page, written as byte escapes so that the source's encoding cannot change them.
#pragma once

namespace velmora {

constexpr char kLibraryLoadFailed[] = "N\xE3o foi poss\xEDvel carregar a 'Tamrisk.dll'!";
constexpr char kPortFailed[] = "N\xE3o foi poss\xEDvel acessar a porta serial!";
constexpr char kCommandFailedFormat[] = "Erro '%d' ao executar o comando!";
// A library that loads but lacks one of the four functions the console calls.
constexpr char kFunctionMissingFormat[] = "Fun\xE7\xE3o '%s' n\xE3o encontrada na 'Tamrisk.dll'!";
constexpr char kErrorTitle[] = "Erro";
constexpr char kSending[] = "Enviando...";

// The reply file, relative to the current directory: the driver writes it, the console reads it.
constexpr char kReplyFile[] = "Velmora.txt";

// What the controls show when the window opens; the command line takes the same defaults.
constexpr char kDefaultCommand[] = "EmiteLeituraX;";
constexpr char kDefaultDevice[] = "COM1";
constexpr char kDefaultTimeout[] = "10";

}  // namespace velmora
