/* Tamrisk: driver library for fiscal receipt printers (ECF).
 *
 * Every printer command writes one fixed-layout frame and returns the printer's status byte
 * (33, the character '!', when the printer accepted it) or one of the driver's result codes below.
 * Strings are zero-terminated texts of Windows-1252 bytes, the printer's code page, on every
 * system (on Linux too, where a program's own text is UTF-8: convert it first, for example with
 * tamrisk_utf8_to_cp1252 of tamrisk_cp1252.h, or the printer prints other characters than those
 * meant); none may be null. The driver has one frame, one reply buffer and one serial channel for
 * the process: calls from several threads take turns, each export that talks to the printer or
 * reads a check layout running whole before the next begins. ecf_LogSerial, ecf_ProximoTimeout
 * and ecf_VersaoDLL never wait for that turn.
 * The one-shot timeout of ecf_ProximoTimeout belongs to the thread that set it: that thread's next
 * exchange takes it, and calls of other threads meanwhile keep their usual timeouts.
 * A captured reading (ecf_LeECF, modes 4 to 7) is complete only when the file's last byte is the
 * end-of-text byte 3: a reading cut off by the line going quiet still returns 33.
 */
#ifndef TAMRISK_H
#define TAMRISK_H

#include <stdint.h>

#if defined(_WIN32)
#define TAMRISK_CALL __stdcall
#else
#define TAMRISK_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. A printer status byte shares this range and is returned unchanged. */
enum {
  ECF_ALREADY_OPEN = 1,       /* ecf_InicializaDLL while open; the serial port was still held */
  ECF_NOT_OPEN = 2,           /* the driver is not open */
  ECF_PORT_OPEN_FAILED = 3,   /* the serial port cannot be opened (missing, or held elsewhere) */
  ECF_PORT_CONFIG_FAILED = 4, /* the serial port cannot be configured */
  ECF_PORT_NOT_OPEN = 5,      /* the serial port is not open */
  ECF_TX_PENDING = 6,         /* a transmission is still pending on the port */
  ECF_BUFFER_LIMIT = 7,       /* the frame or the expected reply exceeds the channel's limit */
  ECF_CTS_TIMEOUT = 8, /* the printer holds CTS low; or the fiscal library refused the device */
  ECF_TX_ERROR = 9,    /* transmission error */
  ECF_REPLY_INCOMPLETE = 10,  /* the reply is incomplete or did not come in time */
  ECF_RX_ERROR = 11,          /* reception error */
  ECF_PURGE_FAILED = 12,      /* the port's queues cannot be purged */
  ECF_FRAMING_ERROR = 13,     /* framing error on the line */
  ECF_OVERRUN_ERROR = 14,     /* overrun error on the line */
  ECF_BREAK_DETECTED = 15,    /* break detected on the line */
  ECF_DEVICE_ERROR = 16,      /* device error during the exchange */
  ECF_RX_OVERFLOW = 17,       /* receive buffer overflow */
  ECF_PARITY_ERROR = 18,      /* parity error on the line */
  ECF_TX_FULL = 19,           /* transmit buffer full */
  ECF_FILE_ERROR = 20,        /* a file cannot be opened or created; or no fiscal library loaded */
  ECF_LAYOUT_SECTION = 21,    /* check layout: section missing or empty */
  ECF_LAYOUT_VALOR = 22,      /* check layout: "Valor" missing or malformed */
  ECF_LAYOUT_EXTENSO = 23,    /* check layout: "Extenso" missing or malformed */
  ECF_LAYOUT_FAVORECIDO = 24, /* check layout: "Favorecido" missing or malformed */
  ECF_LAYOUT_CIDADE = 25,     /* check layout: "Cidade" missing or malformed */
  ECF_LAYOUT_MENSAGEM = 26,   /* check layout: "Mensagem", "Mensagem2" or "Mensagem3" */
  ECF_LAYOUT_DATA = 27,       /* check layout: "Data" missing or malformed */
  ECF_LAYOUT_SPACING = 28,    /* check layout: "eSpacamento", "ColBanco" or "ColConta" */
  ECF_CHANNEL_FAILURE = 29,   /* a serial channel failure without a code of its own */
  ECF_OK = 33                 /* the printer answered '!', or the driver completed the operation */
};

/* Lifecycle, version, trace switch, one-shot timeout. */
int TAMRISK_CALL ecf_InicializaDLL(const char* device);
int TAMRISK_CALL ecf_FinalizaDLL(void);
int TAMRISK_CALL ecf_VersaoDLL(char* buffer);
void TAMRISK_CALL ecf_LogSerial(const char* on);
/* The timeout in seconds of the calling thread's next exchange with the printer (and the idle
 * limit of its next reading); each thread has its own. Returns the seconds set. */
int TAMRISK_CALL ecf_ProximoTimeout(const char* seconds);

/* Status. */
int TAMRISK_CALL ecf_EstadoImpressora(void);

/* Receipt and sale commands. Quantities and amounts are texts in the printer's format
 * ("1,000", "23,90"); docs/reference.md gives every field's width and format. */
int TAMRISK_CALL ecf_AbreGaveta(void);
int TAMRISK_CALL ecf_LeSensor(const char* sensor);
int TAMRISK_CALL ecf_AvancaLinhas(const char* line_count);
/* register_content receives 30 bytes and a zero byte (at least 31 bytes), or is null. */
int TAMRISK_CALL ecf_LeRegistrador(const char* register_code, char* register_content);
int TAMRISK_CALL ecf_VendaItem(const char* item_code, const char* description, const char* quantity,
                               const char* unit_price, const char* tax_rate, const char* unit,
                               const char* option);
int TAMRISK_CALL ecf_CancelaVenda(const char* sale_note);
int TAMRISK_CALL ecf_CancelaCupom(const char* receipt_note);
int TAMRISK_CALL ecf_FechaCupom(const char* closing_note);
int TAMRISK_CALL ecf_Pagamento(const char* payment_form, const char* payment_note,
                               const char* amount);
int TAMRISK_CALL ecf_ImprimeCabecalho(void);
int TAMRISK_CALL ecf_CargaCliche(const char* option, const char* cliche_line1,
                                 const char* cliche_line2, const char* cliche_line3,
                                 const char* cliche_code1, const char* cliche_code2);
int TAMRISK_CALL ecf_IdComprador(const char* buyer_line1, const char* option, const char* buyer_id,
                                 const char* buyer_line2, const char* buyer_line3);
int TAMRISK_CALL ecf_CargaAliquota(const char* tax_rate_number, const char* tax_rate);
int TAMRISK_CALL ecf_CancelaItem(const char* item_number);
int TAMRISK_CALL ecf_AcrescimoSubtotal(const char* surcharge_note, const char* amount);
int TAMRISK_CALL ecf_DescontoSubtotal(const char* discount_note, const char* amount);
int TAMRISK_CALL ecf_DescontoItem(const char* option, const char* discount_note,
                                  const char* amount);
int TAMRISK_CALL ecf_ProgramaRelogio(const char* mode, const char* date, const char* time);
int TAMRISK_CALL ecf_FormaPagamento(const char* payment_form, const char* description);
int TAMRISK_CALL ecf_DefineAliquota(const char* tax_rate_number, const char* tax_rate,
                                    const char* option);
int TAMRISK_CALL ecf_EspacamentoLinhas(const char* spacing);
int TAMRISK_CALL ecf_CupomStub(int32_t stub_number);

/* Linked documents, reports and device commands. */
int TAMRISK_CALL ecf_Relatorio_XZ(const char* mode);
int TAMRISK_CALL ecf_Propaganda(const char* text);
int TAMRISK_CALL ecf_CargaNaoVinculado(const char* document_number, const char* description,
                                       const char* option);
int TAMRISK_CALL ecf_VinculadoTEF(const char* first_number, const char* reference,
                                  const char* amount, const char* document_text,
                                  const char* second_number, const char* third_number);
int TAMRISK_CALL ecf_Autentica(const char* text);
int TAMRISK_CALL ecf_NovoEstabelecimento(const char* establishment_id,
                                         const char* first_registration,
                                         const char* second_registration);
int TAMRISK_CALL ecf_VinculadoCartao(const char* first_number, const char* reference,
                                     const char* card_code, const char* amount,
                                     const char* document_text, const char* second_number,
                                     const char* third_number);
int TAMRISK_CALL ecf_Mecanismo(const char* mechanism);
int TAMRISK_CALL ecf_EmiteNaoVinculado(const char* document_number, const char* text,
                                       const char* amount);
int TAMRISK_CALL ecf_VinculadoNSeq(const char* sequence_number, const char* second_number,
                                   const char* text);
int TAMRISK_CALL ecf_FinalizaRelatorio(void);
int TAMRISK_CALL ecf_CortaPapel(void);
int TAMRISK_CALL ecf_CMC7ToECF(void);
int TAMRISK_CALL ecf_LinhasLivres(const char* line_count, const char* text);
int TAMRISK_CALL ecf_EjetarCheque(void);
int TAMRISK_CALL ecf_Vinculado(const char* first_number, const char* reference, const char* amount,
                               const char* detail, const char* option, const char* document_text,
                               const char* second_number, const char* third_number);
int TAMRISK_CALL ecf_Rascunho(const char* text);
int TAMRISK_CALL ecf_ContrasteTermico(const char* contrast);
int TAMRISK_CALL ecf_CruzarCheque(const char* option, const char* cross_line1,
                                  const char* cross_line2, const char* cross_line3);
int TAMRISK_CALL ecf_CodigoBarras(const char* option, const char* barcode);
int TAMRISK_CALL ecf_PropagandaEx(const char* text);
int TAMRISK_CALL ecf_ChancelarCheque(const char* first_number, const char* second_number,
                                     const char* text);

/* Captured replies: the answer is written to the file named by the caller. */
int TAMRISK_CALL ecf_LeECF(const char* mode, const char* range_start, const char* range_end,
                           const char* option, const char* capture_path);
int TAMRISK_CALL ecf_Velmora(const char* command_text, const char* capture_path);
int TAMRISK_CALL ecf_LeCMC7(const char* capture_path);

/* Check printing from a check layout file: the section names the check's layout, the texts
 * are placed where the printer expects them. */
int TAMRISK_CALL ecf_ImprimeCheque(const char* amount, const char* amount_in_words,
                                   const char* payee, const char* message, const char* city,
                                   const char* date, const char* note, const char* section,
                                   const char* layout_path);
int TAMRISK_CALL ecf_ImprimeCheque2(const char* amount, const char* amount_in_words,
                                    const char* payee, const char* message, const char* message2,
                                    const char* message3, const char* city, const char* date,
                                    const char* note, const char* section, const char* bank_name,
                                    const char* holder_name, const char* check_number,
                                    const char* branch, const char* account,
                                    const char* layout_path);

#ifdef __cplusplus
}
#endif

/* One pointer type per function, for callers that load the library at run time
 * (LoadLibrary/GetProcAddress, dlopen/dlsym): ecf_VendaItem_fn points to ecf_VendaItem. */
typedef int(TAMRISK_CALL* ecf_InicializaDLL_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_FinalizaDLL_fn)(void);
typedef int(TAMRISK_CALL* ecf_VersaoDLL_fn)(char*);
typedef void(TAMRISK_CALL* ecf_LogSerial_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_ProximoTimeout_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_EstadoImpressora_fn)(void);
typedef int(TAMRISK_CALL* ecf_AbreGaveta_fn)(void);
typedef int(TAMRISK_CALL* ecf_LeSensor_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_AvancaLinhas_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_LeRegistrador_fn)(const char*, char*);
typedef int(TAMRISK_CALL* ecf_VendaItem_fn)(const char*, const char*, const char*, const char*,
                                            const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_CancelaVenda_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_CancelaCupom_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_FechaCupom_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_Pagamento_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_ImprimeCabecalho_fn)(void);
typedef int(TAMRISK_CALL* ecf_CargaCliche_fn)(const char*, const char*, const char*, const char*,
                                              const char*, const char*);
typedef int(TAMRISK_CALL* ecf_IdComprador_fn)(const char*, const char*, const char*, const char*,
                                              const char*);
typedef int(TAMRISK_CALL* ecf_CargaAliquota_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_CancelaItem_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_AcrescimoSubtotal_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_DescontoSubtotal_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_DescontoItem_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_ProgramaRelogio_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_FormaPagamento_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_DefineAliquota_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_EspacamentoLinhas_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_CupomStub_fn)(int32_t);
typedef int(TAMRISK_CALL* ecf_Relatorio_XZ_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_Propaganda_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_CargaNaoVinculado_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_VinculadoTEF_fn)(const char*, const char*, const char*, const char*,
                                               const char*, const char*);
typedef int(TAMRISK_CALL* ecf_Autentica_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_NovoEstabelecimento_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_VinculadoCartao_fn)(const char*, const char*, const char*,
                                                  const char*, const char*, const char*,
                                                  const char*);
typedef int(TAMRISK_CALL* ecf_Mecanismo_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_EmiteNaoVinculado_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_VinculadoNSeq_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_FinalizaRelatorio_fn)(void);
typedef int(TAMRISK_CALL* ecf_CortaPapel_fn)(void);
typedef int(TAMRISK_CALL* ecf_CMC7ToECF_fn)(void);
typedef int(TAMRISK_CALL* ecf_LinhasLivres_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_EjetarCheque_fn)(void);
typedef int(TAMRISK_CALL* ecf_Vinculado_fn)(const char*, const char*, const char*, const char*,
                                            const char*, const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_Rascunho_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_ContrasteTermico_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_CruzarCheque_fn)(const char*, const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_CodigoBarras_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_PropagandaEx_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_ChancelarCheque_fn)(const char*, const char*, const char*);
typedef int(TAMRISK_CALL* ecf_LeECF_fn)(const char*, const char*, const char*, const char*,
                                        const char*);
typedef int(TAMRISK_CALL* ecf_Velmora_fn)(const char*, const char*);
typedef int(TAMRISK_CALL* ecf_LeCMC7_fn)(const char*);
typedef int(TAMRISK_CALL* ecf_ImprimeCheque_fn)(const char*, const char*, const char*, const char*,
                                                const char*, const char*, const char*, const char*,
                                                const char*);
typedef int(TAMRISK_CALL* ecf_ImprimeCheque2_fn)(const char*, const char*, const char*, const char*,
                                                 const char*, const char*, const char*, const char*,
                                                 const char*, const char*, const char*, const char*,
                                                 const char*, const char*, const char*,
                                                 const char*);

#endif /* TAMRISK_H */
