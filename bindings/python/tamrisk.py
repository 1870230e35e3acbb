"""Python binding of the Tamrisk driver library (ctypes, standard library only).

    import tamrisk
    ecf = tamrisk.Driver()                   # libtamrisk.so.4 / Tamrisk.dll
    if ecf.ecf_InicializaDLL("/dev/ttyUSB0") == tamrisk.Result.OK:
        ecf.ecf_VendaItem("7891000100103", "CAFE", "1000", "1290", "T1", "UN", "0")
        ...
        ecf.ecf_FinalizaDLL()

Every export keeps its name and its arguments. Texts may be given as str (encoded in Windows-1252,
the printer's code page) or as bytes (passed as they are); numbers are decimal texts, as the
library expects, except ecf_CupomStub's integer. Results are ints: a member of Result for the
driver's own codes and for 33 (accepted), otherwise the printer's status byte unchanged.
The two exports that fill a buffer return their text as well:
ecf_VersaoDLL() -> str and ecf_LeRegistrador(reg) -> (result, str).
Calls from several threads take turns: the driver has one frame and one channel per process.
"""

import ctypes
import ctypes.util
import enum
import os
import sys

__all__ = ["Result", "Driver", "ENCODING", "EXPORTS", "describe"]

ENCODING = "cp1252"


class Result(enum.IntEnum):
    """The driver's result codes; any other value is the printer's status byte."""

    ALREADY_OPEN = 1
    NOT_OPEN = 2
    PORT_OPEN_FAILED = 3
    PORT_CONFIG_FAILED = 4
    PORT_NOT_OPEN = 5
    TX_PENDING = 6
    BUFFER_LIMIT = 7
    CTS_TIMEOUT = 8
    TX_ERROR = 9
    REPLY_INCOMPLETE = 10
    RX_ERROR = 11
    PURGE_FAILED = 12
    FRAMING_ERROR = 13
    OVERRUN_ERROR = 14
    BREAK_DETECTED = 15
    DEVICE_ERROR = 16
    RX_OVERFLOW = 17
    PARITY_ERROR = 18
    TX_FULL = 19
    FILE_ERROR = 20
    LAYOUT_SECTION = 21
    LAYOUT_VALOR = 22
    LAYOUT_EXTENSO = 23
    LAYOUT_FAVORECIDO = 24
    LAYOUT_CIDADE = 25
    LAYOUT_MENSAGEM = 26
    LAYOUT_DATA = 27
    LAYOUT_SPACING = 28
    CHANNEL_FAILURE = 29
    OK = 33


def describe(code):
    """'OK (33)', 'NOT_OPEN (2)', or 'printer status 64' for a status byte passed through."""
    try:
        return "%s (%d)" % (Result(code).name, code)
    except ValueError:
        return "printer status %d" % code


_INT = ctypes.c_int
# (name, result type, parameters): T a text, B a buffer the library fills, I a 32-bit integer.
EXPORTS = (
    ("ecf_InicializaDLL", _INT, ('T:device',)),
    ("ecf_FinalizaDLL", _INT, ()),
    ("ecf_VersaoDLL", _INT, ('B:buffer',)),
    ("ecf_LogSerial", None, ('T:on',)),
    ("ecf_ProximoTimeout", _INT, ('T:seconds',)),
    ("ecf_EstadoImpressora", _INT, ()),
    ("ecf_AbreGaveta", _INT, ()),
    ("ecf_LeSensor", _INT, ('T:sensor',)),
    ("ecf_AvancaLinhas", _INT, ('T:count',)),
    ("ecf_LeRegistrador", _INT, ('T:reg', 'B:out31')),
    ("ecf_VendaItem", _INT, ('T:code', 'T:description', 'T:quantity', 'T:price', 'T:rate', 'T:unit', 'T:option')),
    ("ecf_CancelaVenda", _INT, ('T:field8',)),
    ("ecf_CancelaCupom", _INT, ('T:field8',)),
    ("ecf_FechaCupom", _INT, ('T:field8',)),
    ("ecf_Pagamento", _INT, ('T:form', 'T:text10', 'T:amount')),
    ("ecf_ImprimeCabecalho", _INT, ()),
    ("ecf_CargaCliche", _INT, ('T:option', 'T:line1', 'T:line2', 'T:line3', 'T:field3a', 'T:field3b')),
    ("ecf_IdComprador", _INT, ('T:text40a', 'T:option', 'T:field18', 'T:text40b', 'T:text40c')),
    ("ecf_CargaAliquota", _INT, ('T:number', 'T:rate')),
    ("ecf_CancelaItem", _INT, ('T:item',)),
    ("ecf_AcrescimoSubtotal", _INT, ('T:text10', 'T:amount')),
    ("ecf_DescontoSubtotal", _INT, ('T:text10', 'T:amount')),
    ("ecf_DescontoItem", _INT, ('T:option', 'T:text10', 'T:amount')),
    ("ecf_ProgramaRelogio", _INT, ('T:mode', 'T:date', 'T:time')),
    ("ecf_FormaPagamento", _INT, ('T:number', 'T:description')),
    ("ecf_DefineAliquota", _INT, ('T:number', 'T:rate', 'T:option')),
    ("ecf_EspacamentoLinhas", _INT, ('T:spacing',)),
    ("ecf_CupomStub", _INT, ('I:number',)),
    ("ecf_Relatorio_XZ", _INT, ('T:mode',)),
    ("ecf_Propaganda", _INT, ('T:text',)),
    ("ecf_CargaNaoVinculado", _INT, ('T:number', 'T:description', 'T:option')),
    ("ecf_VinculadoTEF", _INT, ('T:number1', 'T:field16', 'T:amount', 'T:text', 'T:number2', 'T:number3')),
    ("ecf_Autentica", _INT, ('T:text',)),
    ("ecf_NovoEstabelecimento", _INT, ('T:field18', 'T:field15a', 'T:field15b')),
    ("ecf_VinculadoCartao", _INT, ('T:number1', 'T:field16', 'T:field4', 'T:amount', 'T:text', 'T:number2', 'T:number3')),
    ("ecf_Mecanismo", _INT, ('T:mechanism',)),
    ("ecf_EmiteNaoVinculado", _INT, ('T:number', 'T:text', 'T:amount')),
    ("ecf_VinculadoNSeq", _INT, ('T:sequence', 'T:number2', 'T:text')),
    ("ecf_FinalizaRelatorio", _INT, ()),
    ("ecf_CortaPapel", _INT, ()),
    ("ecf_CMC7ToECF", _INT, ()),
    ("ecf_LinhasLivres", _INT, ('T:count', 'T:text')),
    ("ecf_EjetarCheque", _INT, ()),
    ("ecf_Vinculado", _INT, ('T:number1', 'T:field16', 'T:amount', 'T:field20', 'T:option', 'T:text', 'T:number2', 'T:number3')),
    ("ecf_Rascunho", _INT, ('T:text',)),
    ("ecf_ContrasteTermico", _INT, ('T:contrast',)),
    ("ecf_CruzarCheque", _INT, ('T:option', 'T:line1', 'T:line2', 'T:line3')),
    ("ecf_CodigoBarras", _INT, ('T:option', 'T:barcode')),
    ("ecf_PropagandaEx", _INT, ('T:text',)),
    ("ecf_ChancelarCheque", _INT, ('T:number1', 'T:number2', 'T:text')),
    ("ecf_LeECF", _INT, ('T:mode', 'T:field8a', 'T:field8b', 'T:option', 'T:path')),
    ("ecf_Velmora", _INT, ('T:command', 'T:path')),
    ("ecf_LeCMC7", _INT, ('T:path',)),
    ("ecf_ImprimeCheque", _INT, ('T:p1', 'T:p2', 'T:p3', 'T:p4', 'T:p5', 'T:p6', 'T:p7', 'T:section', 'T:layout_path')),
    ("ecf_ImprimeCheque2", _INT, ('T:p1', 'T:p2', 'T:p3', 'T:p4', 'T:p5', 'T:p6', 'T:p7', 'T:p8', 'T:p9', 'T:section', 'T:p11', 'T:p12', 'T:p13', 'T:p14', 'T:p15', 'T:layout_path')),
)

# Sizes of the buffers the library fills: the version text, and 30 bytes of register data + NUL.
_BUFFER_SIZES = {"ecf_VersaoDLL": 256, "ecf_LeRegistrador": 31}
_CTYPES = {"T": ctypes.c_char_p, "B": ctypes.c_char_p, "I": ctypes.c_int32}


def _text(value):
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode(ENCODING)
    raise TypeError("expected str or bytes, got %s" % type(value).__name__)


def _default_library():
    path = os.environ.get("TAMRISK_LIBRARY")
    if path:
        return path
    if sys.platform == "win32":
        return "Tamrisk.dll"
    return ctypes.util.find_library("tamrisk") or "libtamrisk.so.4"


class Driver:
    """The loaded library, with one method per export under the export's own name."""

    def __init__(self, library=None):
        path = library or _default_library()
        if sys.platform == "win32":
            # stdcall. winmode=0: the classic search (the program's and the current directory,
            # then PATH), which Python 3.8 and later otherwise leave out for a bare name.
            try:
                self.library = ctypes.WinDLL(path, winmode=0)
            except TypeError:  # Pythons before 3.8 have no winmode and search that way anyway
                self.library = ctypes.WinDLL(path)
        else:
            self.library = ctypes.CDLL(path)
        for name, restype, params in EXPORTS:
            function = getattr(self.library, name)
            function.restype = restype
            function.argtypes = [_CTYPES[p.split(":")[0]] for p in params]
            if not hasattr(self, name):
                setattr(self, name, self._wrap(name, function, params))

    @staticmethod
    def _wrap(name, function, params):
        kinds = [p.split(":")[0] for p in params]

        def call(*args):
            if len(args) != len(kinds):
                raise TypeError("%s takes %d arguments (%d given)" % (name, len(kinds), len(args)))
            return function(*[int(a) if k == "I" else _text(a) for k, a in zip(kinds, args)])

        call.__name__ = name
        call.__doc__ = "%s(%s)" % (name, ", ".join(p.split(":")[1] for p in params))
        return call

    def ecf_VersaoDLL(self):
        """The driver's version text."""
        buffer = ctypes.create_string_buffer(_BUFFER_SIZES["ecf_VersaoDLL"])
        self.library.ecf_VersaoDLL(ctypes.cast(buffer, ctypes.c_char_p))
        return buffer.value.decode(ENCODING)

    def ecf_LeRegistrador(self, reg):
        """(result, the register's 30 bytes of data as text)."""
        buffer = ctypes.create_string_buffer(_BUFFER_SIZES["ecf_LeRegistrador"])
        result = self.library.ecf_LeRegistrador(_text(reg), ctypes.cast(buffer, ctypes.c_char_p))
        return result, buffer.value.decode(ENCODING)
