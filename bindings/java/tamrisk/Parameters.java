// The header's names of every export's parameters, for the messages that name an argument.
package tamrisk;

import java.util.HashMap;
import java.util.Map;

final class Parameters {
    private static final Map<String, String[]> NAMES = names();

    private Parameters() {
    }

    /** The header's name of the export's parameter at index, or "argument N". */
    static String name(String export, int index) {
        String[] names = NAMES.get(export);
        return names != null && index < names.length ? names[index] : "argument " + (index + 1);
    }

    private static Map<String, String[]> names() {
        Map<String, String[]> names = new HashMap<>();
        names.put("ecf_InicializaDLL", new String[] {"device"});
        names.put("ecf_VersaoDLL", new String[] {"buffer"});
        names.put("ecf_LogSerial", new String[] {"on"});
        names.put("ecf_ProximoTimeout", new String[] {"seconds"});
        names.put("ecf_LeSensor", new String[] {"sensor"});
        names.put("ecf_AvancaLinhas", new String[] {"line_count"});
        names.put("ecf_LeRegistrador", new String[] {"register_code", "register_content"});
        names.put("ecf_VendaItem", new String[] {"item_code", "description", "quantity", "unit_price", "tax_rate", "unit", "option"});
        names.put("ecf_CancelaVenda", new String[] {"sale_note"});
        names.put("ecf_CancelaCupom", new String[] {"receipt_note"});
        names.put("ecf_FechaCupom", new String[] {"closing_note"});
        names.put("ecf_Pagamento", new String[] {"payment_form", "payment_note", "amount"});
        names.put("ecf_CargaCliche", new String[] {"option", "cliche_line1", "cliche_line2", "cliche_line3", "cliche_code1", "cliche_code2"});
        names.put("ecf_IdComprador", new String[] {"buyer_line1", "option", "buyer_id", "buyer_line2", "buyer_line3"});
        names.put("ecf_CargaAliquota", new String[] {"tax_rate_number", "tax_rate"});
        names.put("ecf_CancelaItem", new String[] {"item_number"});
        names.put("ecf_AcrescimoSubtotal", new String[] {"surcharge_note", "amount"});
        names.put("ecf_DescontoSubtotal", new String[] {"discount_note", "amount"});
        names.put("ecf_DescontoItem", new String[] {"option", "discount_note", "amount"});
        names.put("ecf_ProgramaRelogio", new String[] {"mode", "date", "time"});
        names.put("ecf_FormaPagamento", new String[] {"payment_form", "description"});
        names.put("ecf_DefineAliquota", new String[] {"tax_rate_number", "tax_rate", "option"});
        names.put("ecf_EspacamentoLinhas", new String[] {"spacing"});
        names.put("ecf_CupomStub", new String[] {"stub_number"});
        names.put("ecf_Relatorio_XZ", new String[] {"mode"});
        names.put("ecf_Propaganda", new String[] {"text"});
        names.put("ecf_CargaNaoVinculado", new String[] {"document_number", "description", "option"});
        names.put("ecf_VinculadoTEF", new String[] {"first_number", "reference", "amount", "document_text", "second_number", "third_number"});
        names.put("ecf_Autentica", new String[] {"text"});
        names.put("ecf_NovoEstabelecimento", new String[] {"establishment_id", "first_registration", "second_registration"});
        names.put("ecf_VinculadoCartao", new String[] {"first_number", "reference", "card_code", "amount", "document_text", "second_number", "third_number"});
        names.put("ecf_Mecanismo", new String[] {"mechanism"});
        names.put("ecf_EmiteNaoVinculado", new String[] {"document_number", "text", "amount"});
        names.put("ecf_VinculadoNSeq", new String[] {"sequence_number", "second_number", "text"});
        names.put("ecf_LinhasLivres", new String[] {"line_count", "text"});
        names.put("ecf_Vinculado", new String[] {"first_number", "reference", "amount", "detail", "option", "document_text", "second_number", "third_number"});
        names.put("ecf_Rascunho", new String[] {"text"});
        names.put("ecf_ContrasteTermico", new String[] {"contrast"});
        names.put("ecf_CruzarCheque", new String[] {"option", "cross_line1", "cross_line2", "cross_line3"});
        names.put("ecf_CodigoBarras", new String[] {"option", "barcode"});
        names.put("ecf_PropagandaEx", new String[] {"text"});
        names.put("ecf_ChancelarCheque", new String[] {"first_number", "second_number", "text"});
        names.put("ecf_LeECF", new String[] {"mode", "range_start", "range_end", "option", "capture_path"});
        names.put("ecf_Velmora", new String[] {"command_text", "capture_path"});
        names.put("ecf_LeCMC7", new String[] {"capture_path"});
        names.put("ecf_ImprimeCheque", new String[] {"amount", "amount_in_words", "payee", "message", "city", "date", "note", "section", "layout_path"});
        names.put("ecf_ImprimeCheque2", new String[] {"amount", "amount_in_words", "payee", "message", "message2", "message3", "city", "date", "note", "section", "bank_name", "holder_name", "check_number", "branch", "account", "layout_path"});
        return names;
    }
}
