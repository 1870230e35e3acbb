/*
 * Holds the notes for every export of the driver in one constant table, kExports, which the
 * reference generator joins with the header's prototypes and the layout table. Each row names an
 * export and gives its family, a purpose, and the layout code of its frame (null when it sends
 * none). It also lists its parameters in header order with the field each fills, an optional frame
 * note and the results beyond the common ones. The generator matches rows to prototypes by name
 * and requires the same parameter names in the same order. It reports any frame field that no
 * parameter fills and no rule of its own explains.
 */
#include "exports.h"

namespace reference {

namespace {
// X marks a parameter that reaches no frame field: a file path, a layout section, or an output
// buffer such as ecf_LeRegistrador's register_content. The generator lists such parameters under
// "Not in the frame", or under "Parameters" for exports without a code. It reports a problem when
// a parameter whose field is not X ends up filling nothing, so a wrong index cannot pass
// unnoticed.
constexpr int X = kNotInFrame;
// The one-letter family aliases keep each row short. The family decides under which heading of the
// contents list an export appears. The generator fixes the order of the families in that list,
// while rows within one family keep the order they have in this table.
constexpr Family L = Family::kLifecycle;
// ecf_EstadoImpressora sits among the lifecycle rows but carries S and the code "00". It sends a
// frame, and its family, not its position here, puts it in the sale group of the contents.
constexpr Family S = Family::kSale;
// For every family but checks, a parameter's field is the plain field index of the layout row. In
// ecf_Vinculado, for example, amount at 2 is the third field of the frame, counting fixed and
// number fields alike.
constexpr Family D = Family::kDocument;
// Capture rows each take a capture_path marked X. The path never appears in a field table, while
// the command's own fields do. ecf_LeCMC7 has no parameter that fills a field at all.
constexpr Family C = Family::kCapture;
// For check rows, ecf_ImprimeCheque's note at 6 is the seventh left or right text field of the
// row, whatever numbers and fixed bytes lie between. The generator describes the text fields no
// parameter takes as spacing texts of the layout file. ecf_ImprimeCheque2 fills all 16 parameter
// slots a row has; in its list, field 9 is skipped because the section goes to no field.
constexpr Family K = Family::kCheck;

// Texts shared by several parameters.
constexpr const char* kAmount =
    "amount in reais with a decimal comma and two decimals, no thousands separator: \"23,90\"";
// Shared by the rows whose option values the notes do not spell out: ecf_VendaItem,
// ecf_CargaCliche, ecf_IdComprador, ecf_CargaNaoVinculado, ecf_Vinculado, ecf_CruzarCheque and
// ecf_LeECF. Rows whose option values are known, such as ecf_DescontoItem and ecf_DefineAliquota,
// carry their own text. The generator appends "; " and the field's fill rule after a meaning, so
// these texts end without a full stop.
constexpr const char* kOption = "option character; its values are the printer's";
// Used for the note parameter of ecf_CancelaVenda, ecf_CancelaCupom, ecf_FechaCupom and
// ecf_Pagamento. Each of these fills a field, so in the reference this text is followed by that
// field's alignment rule and width.
constexpr const char* kPrinterNote =
    "text printed or stored with the operation; its use is the printer's";
// Used only with field X, by ecf_LeECF, ecf_Velmora and ecf_LeCMC7, so it is printed as a bullet
// under "Not in the frame" and not in a field table. The results text of each of those rows says
// when no file is left.
constexpr const char* kCapturePath =
    "path of the file that receives the answer (created, or emptied when it exists)";
// Shared by the three linked-document rows that carry a free text: ecf_VinculadoTEF,
// ecf_VinculadoCartao and ecf_Vinculado. It fills field 3, 4 and 5 of them respectively, so
// changing its wording changes all three sections of the reference at once.
constexpr const char* kDocumentText =
    "the document's text, up to 800 characters; the printer breaks it into lines";
}  // namespace

// For the check commands a parameter's field counts the text fields of the row (0 is the first
// text), because the short and the extended form of "34" put the same texts at other fields.
const ExportNotes kExports[] = {
    // Lifecycle: no frame of their own.
    {"ecf_InicializaDLL", L, "open the driver on a device and choose the link", nullptr, 1,
     {{"device",
       "the port: \"COM1\".. on Windows (\"COM2\" is /dev/ttyS1 on Linux), or a device path "
       "of at most 29 characters such as \"/dev/ecf\"; a name of the port map stands for the "
       "longer path or network address it maps to (port-map.md)",
       X}},
     "No frame. The fiscal connection library is tried first; without it the serial port is "
     "opened once as a test.",
     "33 opened; 1 already open; 3 the port cannot be opened (also a name over 29 characters, a "
     "port map entry that does not parse, or a network address that cannot be reached); "
     "4 the port cannot be configured; 8 the fiscal connection library refused the device; "
     "another link failure code when the test of the port fails"},
    {"ecf_FinalizaDLL", L, "close the driver and store the trace switch", nullptr, 0, {}, nullptr,
     "33 closed; 2 not open"},
    {"ecf_VersaoDLL", L, "the version text", nullptr, 1,
     {{"buffer", "buffer of at least 32 bytes that receives \"Ferrolux 32 bits - V4.00\"", X}},
     nullptr, "the number of characters written, without the terminating zero"},
    {"ecf_LogSerial", L, "switch the trace on or off, open or not", nullptr, 1,
     {{"on", "\"1\" (any text starting with 1) switches the trace on, anything else off", X}},
     nullptr, "none (void)"},
    {"ecf_ProximoTimeout", L, "a timeout for the calling thread's next exchange only", nullptr, 1,
     {{"seconds", "seconds as decimal text, \"30\"; 0 (or no digits) cancels a pending one", X}},
     nullptr, "the number of seconds stored"},
    {"ecf_EstadoImpressora", S, "ask for the printer's status", "00", 0, {}, nullptr, nullptr},

    // Receipt and sale commands.
    {"ecf_AbreGaveta", S, "open the cash drawer", "01", 0, {}, nullptr, nullptr},
    {"ecf_LeSensor", S, "read a sensor", "02", 1,
     {{"sensor", "sensor character; its values are the printer's", 0}}, nullptr, nullptr},
    {"ecf_AvancaLinhas", S, "feed paper", "03", 1,
     {{"line_count", "number of lines, \"5\"", 0}}, nullptr, nullptr},
    {"ecf_LeRegistrador", S, "read one of the printer's registers", "04", 2,
     {{"register_code", "the register's code, \"1\"", 0},
      {"register_content",
       "buffer of at least 31 bytes, or null: receives the register's 30 bytes and a zero", X}},
     "The reply is the register's 30 bytes, not a status byte. They are copied whatever the "
     "result: test the result first. The 30 bytes may hold zero bytes; take all 30.",
     "33 when the 30 bytes arrived"},
    {"ecf_VendaItem", S, "sell an item (opens the receipt with the first item)", "05", 7,
     {{"item_code", "the item's code, \"7891000100103\"", 0},
      {"description", "the item's description, \"CAFE 500G\"", 1},
      {"quantity",
       "quantity with a decimal comma and up to three decimals: \"1,000\" one unit, \"0,250\"", 2},
      {"unit_price",
       "unit price with a decimal comma and two or three decimals: \"23,90\", \"5,499\"", 3},
      {"tax_rate",
       "the tax: \"T1\" (or \"01\") a loaded rate, \"F\" substitution, \"I\" exempt, \"N\" not "
       "subject to tax",
       4},
      {"unit", "unit of measure, \"UN\", \"KG\"", 5},
      {"option", kOption, 6}},
     nullptr, nullptr},
    {"ecf_CancelaVenda", S, "cancel the sale", "06", 1, {{"sale_note", kPrinterNote, 0}}, nullptr,
     nullptr},
    {"ecf_CancelaCupom", S, "cancel the receipt in progress or the last one", "07", 1,
     {{"receipt_note", kPrinterNote, 0}}, nullptr, nullptr},
    {"ecf_FechaCupom", S, "close the receipt once it is paid", "09", 1,
     {{"closing_note", kPrinterNote, 0}}, nullptr, nullptr},
    {"ecf_Pagamento", S, "pay (part of) the receipt with a payment form", "10", 3,
     {{"payment_form", "number of a payment form loaded with ecf_FormaPagamento, \"1\"", 0},
      {"payment_note", kPrinterNote, 1},
      {"amount", kAmount, 2}},
     nullptr, nullptr},
    {"ecf_ImprimeCabecalho", S, "print the receipt header", "11", 0, {}, nullptr, nullptr},
    {"ecf_CargaCliche", S, "load the cliché (the header lines of the receipt)", "13", 6,
     {{"option", kOption, 0},
      {"cliche_line1", "first header line", 1},
      {"cliche_line2", "second header line", 2},
      {"cliche_line3", "third header line", 3},
      {"cliche_code1", "first 3-character code; its use is the printer's", 4},
      {"cliche_code2", "second 3-character code; its use is the printer's", 5}},
     nullptr, nullptr},
    {"ecf_IdComprador", S, "identify the buyer on the receipt", "14", 5,
     {{"buyer_line1", "first line of the buyer's identification, the name", 0},
      {"option", kOption, 1},
      {"buyer_id", "the buyer's document number, \"123.456.789-09\"", 2},
      {"buyer_line2", "second line, the address", 3},
      {"buyer_line3", "third line", 4}},
     nullptr, nullptr},
    {"ecf_CargaAliquota", S, "load a tax rate", "15", 2,
     {{"tax_rate_number", "the rate's number, \"1\" (sold as \"T1\" or \"01\")", 0},
      {"tax_rate", "the rate in hundredths of a percent, \"1800\" for 18,00 %", 1}},
     nullptr, nullptr},
    {"ecf_CancelaItem", S, "cancel an item of the receipt", "17", 1,
     {{"item_number", "the item's number on the receipt, \"2\"", 0}}, nullptr, nullptr},
    {"ecf_AcrescimoSubtotal", S, "surcharge on the subtotal (ends the selling of items)", "18", 2,
     {{"surcharge_note", "the surcharge's label on the receipt", 1}, {"amount", kAmount, 2}},
     nullptr, nullptr},
    {"ecf_DescontoSubtotal", S, "discount on the subtotal (ends the selling of items)", "19", 2,
     {{"discount_note", "the discount's label on the receipt", 1}, {"amount", kAmount, 2}},
     nullptr, nullptr},
    {"ecf_DescontoItem", S, "discount on the last item sold", "20", 3,
     {{"option", "'0' an amount, '1' a percentage", 0},
      {"discount_note", "the discount's label on the receipt", 1},
      {"amount", "the amount, \"1,50\", or the percentage with two decimals, \"10,00\"", 2}},
     nullptr, nullptr},
    {"ecf_ProgramaRelogio", S, "set the printer's clock", "22", 3,
     {{"mode", "'0' set date and time; '1' and '2' summer time on and off", 0},
      {"date", "date \"DDMMYYYY\" or \"DD/MM/YY\" (mode '0' only)", 1},
      {"time", "time \"HHMMSS\" (mode '0' only)", 2}},
     "With mode '1' or '2' the date and time fields are sent as zeros and the arguments are not "
     "read; with any other mode but '0' they are not written, and go out as the previous frame "
     "left them.",
     nullptr},
    {"ecf_FormaPagamento", S, "load a payment form", "23", 2,
     {{"payment_form", "the form's number, \"1\"", 0},
      {"description", "the form's name, \"DINHEIRO\"", 1}},
     nullptr, nullptr},
    {"ecf_DefineAliquota", S, "define a tax rate with its kind", "25", 3,
     {{"tax_rate_number", "the rate's number, \"2\"", 0},
      {"tax_rate", "the rate in hundredths of a percent, \"0700\" for 7,00 %", 1},
      {"option", "the rate's kind: 'T' a sales tax, 'S' a service tax", 2}},
     nullptr, nullptr},
    {"ecf_EspacamentoLinhas", S, "line spacing", "26", 1,
     {{"spacing", "spacing character; its values are the printer's", 0}}, nullptr, nullptr},
    {"ecf_CupomStub", S, "receipt stub", "30", 1,
     {{"stub_number", "a 32-bit integer passed by value (not a text)", 0}},
     "The number is printed with eight digits, zero-filled; a negative number puts its sign "
     "first.",
     nullptr},

    // Linked documents, reports and device commands.
    {"ecf_Relatorio_XZ", D, "X report (mode '0') or Z report (mode '1', closes the day)", "08",
     1, {{"mode", "'0' X report, '1' Z report", 0}},
     "After a Z report that the printer accepted, the status is polled until the printer answers "
     "it (up to about five minutes).",
     "the report's own result, never that of the polls"},
    {"ecf_Propaganda", D, "advertising text", "12", 1, {{"text", "the text", 0}}, nullptr,
     nullptr},
    {"ecf_CargaNaoVinculado", D, "load a non-linked document form", "24", 3,
     {{"document_number", "the form's number, \"1\"", 0},
      {"description", "the form's name, \"SANGRIA\"", 1},
      {"option", kOption, 2}},
     nullptr, nullptr},
    {"ecf_VinculadoTEF", D, "linked document for a funds transfer", "27", 6,
     {{"first_number", "first two-digit number; its use is the printer's", 0},
      {"reference", "the transaction's reference", 1},
      {"amount", kAmount, 2},
      {"document_text", kDocumentText, 3},
      {"second_number", "second two-digit number; its use is the printer's", 4},
      {"third_number", "third two-digit number; its use is the printer's", 5}},
     nullptr, nullptr},
    {"ecf_Autentica", D, "authenticate a document", "29", 1, {{"text", "the text", 0}}, nullptr,
     nullptr},
    {"ecf_NovoEstabelecimento", D, "new establishment data", "35", 3,
     {{"establishment_id", "the establishment's document number", 0},
      {"first_registration", "first registration number", 1},
      {"second_registration", "second registration number", 2}},
     nullptr, nullptr},
    {"ecf_VinculadoCartao", D, "linked document for a card payment", "36", 7,
     {{"first_number", "first two-digit number; its use is the printer's", 0},
      {"reference", "the transaction's reference", 1},
      {"card_code", "a 4-character card code; its use is the printer's", 2},
      {"amount", kAmount, 3},
      {"document_text", kDocumentText, 4},
      {"second_number", "second two-digit number; its use is the printer's", 5},
      {"third_number", "third two-digit number; its use is the printer's", 6}},
     nullptr, nullptr},
    {"ecf_Mecanismo", D, "choose the printing mechanism", "39", 1,
     {{"mechanism", "mechanism character; its values are the printer's", 0}}, nullptr, nullptr},
    {"ecf_EmiteNaoVinculado", D, "issue a non-linked document", "42", 3,
     {{"document_number", "number of a form loaded with ecf_CargaNaoVinculado, \"1\"", 0},
      {"text", "the text", 1},
      {"amount", kAmount, 2}},
     nullptr, nullptr},
    {"ecf_VinculadoNSeq", D, "linked document for the receipt of a sequence number", "44", 3,
     {{"sequence_number", "the receipt's sequence number, \"42\"", 0},
      {"second_number", "a two-digit number; its use is the printer's", 1},
      {"text", "the text", 2}},
     nullptr, nullptr},
    {"ecf_FinalizaRelatorio", D, "end the report or linked document", "45", 0, {}, nullptr,
     nullptr},
    {"ecf_CortaPapel", D, "cut the paper", "46", 0, {}, nullptr, nullptr},
    {"ecf_CMC7ToECF", D, "pass the CMC-7 line to the printer", "47", 0, {}, nullptr, nullptr},
    {"ecf_LinhasLivres", D, "print free lines", "48", 2,
     {{"line_count", "the number of bytes of text to send, \"120\"", 0},
      {"text", "the lines' text", 1}},
     "The text area is 410 bytes; a count from 411 to 999 sends the text's first 410 bytes. A "
     "count of 0 or less sends no text.",
     "7 for a count above 999 (nothing is sent)"},
    {"ecf_EjetarCheque", D, "eject the check", "49", 0, {}, nullptr, nullptr},
    {"ecf_Vinculado", D, "linked document", "50", 8,
     {{"first_number", "first two-digit number; its use is the printer's", 0},
      {"reference", "the transaction's reference", 1},
      {"amount", kAmount, 2},
      {"detail", "a 20-character detail; its use is the printer's", 3},
      {"option", kOption, 4},
      {"document_text", kDocumentText, 5},
      {"second_number", "second two-digit number; its use is the printer's", 6},
      {"third_number", "third two-digit number; its use is the printer's", 7}},
     nullptr, nullptr},
    {"ecf_Rascunho", D, "rough copy", "51", 1, {{"text", "the text", 0}}, nullptr, nullptr},
    {"ecf_ContrasteTermico", D, "thermal contrast", "52", 1,
     {{"contrast", "contrast character; its values are the printer's", 0}}, nullptr, nullptr},
    {"ecf_CruzarCheque", D, "cross the check", "54", 4,
     {{"option", kOption, 0},
      {"cross_line1", "first line between the crossing bars", 1},
      {"cross_line2", "second line", 2},
      {"cross_line3", "third line", 3}},
     nullptr, nullptr},
    {"ecf_CodigoBarras", D, "print a bar code", "56", 2,
     {{"option", "the bar code's kind; its values are the printer's", 0},
      {"barcode", "the bar code's text, \"7891000100103\"", 1}},
     nullptr, nullptr},
    {"ecf_PropagandaEx", D, "long advertising text", "57", 1, {{"text", "the text", 0}}, nullptr,
     nullptr},
    {"ecf_ChancelarCheque", D, "endorse the check", "59", 3,
     {{"first_number", "a two-digit number; its use is the printer's", 0},
      {"second_number", "a three-digit number; its use is the printer's", 1},
      {"text", "the endorsement's text", 2}},
     nullptr, nullptr},

    // Captured replies.
    {"ecf_LeECF", C, "read data out of the printer into a file", "16", 5,
     {{"mode", "'4' to '7' a reading streamed into the file; any other mode a plain command", 0},
      {"range_start", "start of the range to read; its form is the printer's", 1},
      {"range_end", "end of the range to read", 2},
      {"option", kOption, 3},
      {"capture_path", kCapturePath, X}},
     "With modes '4' to '7' the answer is written to the file until byte 3 (end of text) or "
     "ten minutes without data (or the seconds of ecf_ProximoTimeout). Line feeds are stored as "
     "CR LF. An answer whose first byte comes only after the reply time is still captured whole.",
     "10 and no file when nothing at all came until the idle limit; 20 the file cannot be created "
     "(the command was sent); with another mode, the command's result and no file"},
    {"ecf_Velmora", C, "send one raw command of the printer's command language", "60", 2,
     {{"command_text", "the command, \"EmiteLeituraX;\", at most 4088 characters", 1},
      {"capture_path", kCapturePath, X}},
     "The frame is the header, the text's length in four digits and the text itself (no filling, "
     "no zero). The answer is written to the file until a second passes without data; an answer "
     "whose first byte comes only after the reply time is still captured whole.",
     "33 when the capture ended; 10 and no file when nothing at all came until the idle limit; "
     "20 the file cannot be created; 7 a text over 4088 characters (nothing is sent)"},
    {"ecf_LeCMC7", C, "read the CMC-7 line of a check into a file", "53", 1,
     {{"capture_path", kCapturePath, X}},
     "When the printer answers 2, the 2 and the line that follows are written to the file.",
     "33 the line was captured; 20 the file cannot be created; any other status: no file"},

    // Check printing.
    {"ecf_ImprimeCheque", K, "print a check from a check layout file", "34", 9,
     {{"amount", "the amount, \"123,45\"", 0},
      {"amount_in_words", "the amount in words", 1},
      {"payee", "the payee", 2},
      {"message", "the message", 3},
      {"city", "the city", 4},
      {"date", "the date", 5},
      {"note", "a further text", 6},
      {"section", "name of the check's section in the layout file, \"ITAU\"", X},
      {"layout_path", "path of the check layout file (docs/check-layout.md)", X}},
     "The layout file's section gives the print positions; a \"Valor\" of four numbers chooses "
     "the extended frame. The driver gives the texts no meaning: each goes to its place with its "
     "width.",
     "21 to 28 the layout file is missing or malformed, and nothing is sent (also when the "
     "driver is closed); 20 the layout file cannot be read"},
    {"ecf_ImprimeCheque2", K, "print a check with two more messages, bank and account", "58", 16,
     {{"amount", "the amount, \"123,45\"", 0},
      {"amount_in_words", "the amount in words", 1},
      {"payee", "the payee", 2},
      {"message", "the message", 3},
      {"message2", "second message", 4},
      {"message3", "third message", 5},
      {"city", "the city", 6},
      {"date", "the date", 7},
      {"note", "a further text", 8},
      {"section", "name of the check's section in the layout file", X},
      {"bank_name", "the bank's name", 10},
      {"holder_name", "the account holder's name", 11},
      {"check_number", "the check's number", 12},
      {"branch", "the branch", 13},
      {"account", "the account, printed at the layout's \"ColConta\"", 14},
      {"layout_path", "path of the check layout file (docs/check-layout.md)", X}},
     "The layout file's section gives the print positions, \"ColBanco\" and \"ColConta\" "
     "included. The driver gives the texts no meaning: each goes to its place with its width.",
     "21 to 28 the layout file is missing or malformed, and nothing is sent (also when the "
     "driver is closed); 20 the layout file cannot be read"},
};

// Counted from the array itself, so adding or removing a row needs no other change. The generator
// loops up to this count to build the contents list, to find the notes of each header prototype,
// and to report rows whose export the header lacks.
const int kExportCount = sizeof(kExports) / sizeof(kExports[0]);

}  // namespace reference
