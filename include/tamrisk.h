/* Tamrisk: driver library for fiscal receipt printers (ECF).
 *
 * Every printer command writes one fixed-layout frame and returns the printer's status byte
 * (33, the character '!', when the printer accepted it) or one of the driver's result codes below.
 * Strings are zero-terminated 8-bit texts in the ANSI code page; none may be null. The driver has
 * one frame, one reply buffer and one serial channel for the process: calls from several threads
 * take turns, each export that talks to the printer or reads a check layout running whole before
 * the next begins. ecf_LogSerial, ecf_ProximoTimeout and ecf_VersaoDLL never wait for that turn.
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
  ECF_ALREADY_OPEN = 1,      /* ecf_InicializaDLL while open; the serial port was still held */
  ECF_NOT_OPEN = 2,          /* the driver is not open */
  ECF_PORT_OPEN_FAILED = 3,  /* the serial port cannot be opened (missing, or held elsewhere) */
  ECF_PORT_CONFIG_FAILED = 4, /* the serial port cannot be configured */
  ECF_PORT_NOT_OPEN = 5,     /* the serial port is not open */
  ECF_TX_PENDING = 6,        /* a transmission is still pending on the port */
  ECF_BUFFER_LIMIT = 7,      /* the frame or the expected reply exceeds the channel's limit */
  ECF_CTS_TIMEOUT = 8,       /* the printer holds CTS low; or the fiscal library refused the device */
  ECF_TX_ERROR = 9,          /* transmission error */
  ECF_REPLY_INCOMPLETE = 10, /* the reply is incomplete or did not come in time */
  ECF_RX_ERROR = 11,         /* reception error */
  ECF_PURGE_FAILED = 12,     /* the port's queues cannot be purged */
  ECF_FRAMING_ERROR = 13,    /* framing error on the line */
  ECF_OVERRUN_ERROR = 14,    /* overrun error on the line */
  ECF_BREAK_DETECTED = 15,   /* break detected on the line */
  ECF_DEVICE_ERROR = 16,     /* device error during the exchange */
  ECF_RX_OVERFLOW = 17,      /* receive buffer overflow */
  ECF_PARITY_ERROR = 18,     /* parity error on the line */
  ECF_TX_FULL = 19,          /* transmit buffer full */
  ECF_FILE_ERROR = 20,       /* a file cannot be opened or created; or no fiscal library loaded */
  ECF_LAYOUT_SECTION = 21,   /* check layout: section missing or empty */
  ECF_LAYOUT_VALOR = 22,     /* check layout: "Valor" missing or malformed */
  ECF_LAYOUT_EXTENSO = 23,   /* check layout: "Extenso" missing or malformed */
  ECF_LAYOUT_FAVORECIDO = 24, /* check layout: "Favorecido" missing or malformed */
  ECF_LAYOUT_CIDADE = 25,    /* check layout: "Cidade" missing or malformed */
  ECF_LAYOUT_MENSAGEM = 26,  /* check layout: "Mensagem", "Mensagem2" or "Mensagem3" */
  ECF_LAYOUT_DATA = 27,      /* check layout: "Data" missing or malformed */
  ECF_LAYOUT_SPACING = 28,   /* check layout: "eSpacamento", "ColBanco" or "ColConta" */
  ECF_CHANNEL_FAILURE = 29,  /* a serial channel failure without a code of its own */
  ECF_OK = 33                /* the printer answered '!', or the driver completed the operation */
};

/* Lifecycle, version, trace switch, one-shot timeout. */
int TAMRISK_CALL ecf_InicializaDLL(const char* device);
int TAMRISK_CALL ecf_FinalizaDLL(void);
int TAMRISK_CALL ecf_VersaoDLL(char* buffer);
void TAMRISK_CALL ecf_LogSerial(const char* on);
int TAMRISK_CALL ecf_ProximoTimeout(const char* seconds);

/* Status. */
int TAMRISK_CALL ecf_EstadoImpressora(void);

/* Receipt and sale commands. */
int TAMRISK_CALL ecf_AbreGaveta(void);
int TAMRISK_CALL ecf_LeSensor(const char* sensor);
int TAMRISK_CALL ecf_AvancaLinhas(const char* count);
int TAMRISK_CALL ecf_LeRegistrador(const char* reg, char* out31);
int TAMRISK_CALL ecf_VendaItem(const char* code, const char* description, const char* quantity,
                               const char* price, const char* rate, const char* unit,
                               const char* option);
int TAMRISK_CALL ecf_CancelaVenda(const char* field8);
int TAMRISK_CALL ecf_CancelaCupom(const char* field8);
int TAMRISK_CALL ecf_FechaCupom(const char* field8);
int TAMRISK_CALL ecf_Pagamento(const char* form, const char* text10, const char* amount);
int TAMRISK_CALL ecf_ImprimeCabecalho(void);
int TAMRISK_CALL ecf_CargaCliche(const char* option, const char* line1, const char* line2,
                                 const char* line3, const char* field3a, const char* field3b);
int TAMRISK_CALL ecf_IdComprador(const char* text40a, const char* option, const char* field18,
                                 const char* text40b, const char* text40c);
int TAMRISK_CALL ecf_CargaAliquota(const char* number, const char* rate);
int TAMRISK_CALL ecf_CancelaItem(const char* item);
int TAMRISK_CALL ecf_AcrescimoSubtotal(const char* text10, const char* amount);
int TAMRISK_CALL ecf_DescontoSubtotal(const char* text10, const char* amount);
int TAMRISK_CALL ecf_DescontoItem(const char* option, const char* text10, const char* amount);
int TAMRISK_CALL ecf_ProgramaRelogio(const char* mode, const char* date, const char* time);
int TAMRISK_CALL ecf_FormaPagamento(const char* number, const char* description);
int TAMRISK_CALL ecf_DefineAliquota(const char* number, const char* rate, const char* option);
int TAMRISK_CALL ecf_EspacamentoLinhas(const char* spacing);
int TAMRISK_CALL ecf_CupomStub(int32_t number);

/* Linked documents, reports and device commands. */
int TAMRISK_CALL ecf_Relatorio_XZ(const char* mode);
int TAMRISK_CALL ecf_Propaganda(const char* text);
int TAMRISK_CALL ecf_CargaNaoVinculado(const char* number, const char* description,
                                       const char* option);
int TAMRISK_CALL ecf_VinculadoTEF(const char* number1, const char* field16, const char* amount,
                                  const char* text, const char* number2, const char* number3);
int TAMRISK_CALL ecf_Autentica(const char* text);
int TAMRISK_CALL ecf_NovoEstabelecimento(const char* field18, const char* field15a,
                                         const char* field15b);
int TAMRISK_CALL ecf_VinculadoCartao(const char* number1, const char* field16,
                                     const char* field4, const char* amount, const char* text,
                                     const char* number2, const char* number3);
int TAMRISK_CALL ecf_Mecanismo(const char* mechanism);
int TAMRISK_CALL ecf_EmiteNaoVinculado(const char* number, const char* text, const char* amount);
int TAMRISK_CALL ecf_VinculadoNSeq(const char* sequence, const char* number2, const char* text);
int TAMRISK_CALL ecf_FinalizaRelatorio(void);
int TAMRISK_CALL ecf_CortaPapel(void);
int TAMRISK_CALL ecf_CMC7ToECF(void);
int TAMRISK_CALL ecf_LinhasLivres(const char* count, const char* text);
int TAMRISK_CALL ecf_EjetarCheque(void);
int TAMRISK_CALL ecf_Vinculado(const char* number1, const char* field16, const char* amount,
                               const char* field20, const char* option, const char* text,
                               const char* number2, const char* number3);
int TAMRISK_CALL ecf_Rascunho(const char* text);
int TAMRISK_CALL ecf_ContrasteTermico(const char* contrast);
int TAMRISK_CALL ecf_CruzarCheque(const char* option, const char* line1, const char* line2,
                                  const char* line3);
int TAMRISK_CALL ecf_CodigoBarras(const char* option, const char* barcode);
int TAMRISK_CALL ecf_PropagandaEx(const char* text);
int TAMRISK_CALL ecf_ChancelarCheque(const char* number1, const char* number2, const char* text);

/* Captured replies: the answer is written to the file named by the caller. */
int TAMRISK_CALL ecf_LeECF(const char* mode, const char* field8a, const char* field8b,
                           const char* option, const char* path);
int TAMRISK_CALL ecf_Velmora(const char* command, const char* path);
int TAMRISK_CALL ecf_LeCMC7(const char* path);

/* Check printing from a check layout file. */
int TAMRISK_CALL ecf_ImprimeCheque(const char* p1, const char* p2, const char* p3, const char* p4,
                                   const char* p5, const char* p6, const char* p7,
                                   const char* section, const char* layout_path);
int TAMRISK_CALL ecf_ImprimeCheque2(const char* p1, const char* p2, const char* p3,
                                    const char* p4, const char* p5, const char* p6,
                                    const char* p7, const char* p8, const char* p9,
                                    const char* section, const char* p11, const char* p12,
                                    const char* p13, const char* p14, const char* p15,
                                    const char* layout_path);

#ifdef __cplusplus
}
#endif

#endif /* TAMRISK_H */
