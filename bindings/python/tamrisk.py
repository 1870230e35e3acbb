"""Python binding of the Tamrisk driver library (ctypes, standard library only).

    import tamrisk
    with tamrisk.open("/dev/ttyUSB0") as ecf:  # ecf_InicializaDLL ... ecf_FinalizaDLL
        ecf.ecf_VendaItem("7891000100103", "CAFÉ", "1,000", "12,90", "T1", "UN", "0")
        ...

Every export keeps its name and its arguments. Texts may be given as str (encoded in Windows-1252,
the printer's code page) or as bytes (passed as they are); numbers are decimal texts, as the
library expects, except ecf_CupomStub's integer. A text that cannot go to the printer as it was
written (a character that Windows-1252 lacks, or a zero character, where the library would cut
the text) raises TextError, a ValueError, before anything is sent; its message names the argument.
Results are ints: a member of Result (an IntEnum) for the driver's own codes and for 33 (accepted),
otherwise the printer's status byte as a plain int. The two exports that fill a buffer return it as well:
ecf_VersaoDLL() -> str and ecf_LeRegistrador(register_code) -> Register(result, data, text).
Calls from several threads take turns: the driver has one frame and one channel per process.
"""

import collections
import ctypes
import enum
import os
import sys

__all__ = ["Result", "Driver", "Register", "TextError", "LibraryNotFoundError", "OpenError",
           "ENCODING", "EXPORTS", "open", "describe", "encode", "decode"]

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
    ("ecf_AvancaLinhas", _INT, ('T:line_count',)),
    ("ecf_LeRegistrador", _INT, ('T:register_code', 'B:register_content')),
    ("ecf_VendaItem", _INT, ('T:item_code', 'T:description', 'T:quantity', 'T:unit_price', 'T:tax_rate', 'T:unit', 'T:option')),
    ("ecf_CancelaVenda", _INT, ('T:sale_note',)),
    ("ecf_CancelaCupom", _INT, ('T:receipt_note',)),
    ("ecf_FechaCupom", _INT, ('T:closing_note',)),
    ("ecf_Pagamento", _INT, ('T:payment_form', 'T:payment_note', 'T:amount')),
    ("ecf_ImprimeCabecalho", _INT, ()),
    ("ecf_CargaCliche", _INT, ('T:option', 'T:cliche_line1', 'T:cliche_line2', 'T:cliche_line3', 'T:cliche_code1', 'T:cliche_code2')),
    ("ecf_IdComprador", _INT, ('T:buyer_line1', 'T:option', 'T:buyer_id', 'T:buyer_line2', 'T:buyer_line3')),
    ("ecf_CargaAliquota", _INT, ('T:tax_rate_number', 'T:tax_rate')),
    ("ecf_CancelaItem", _INT, ('T:item_number',)),
    ("ecf_AcrescimoSubtotal", _INT, ('T:surcharge_note', 'T:amount')),
    ("ecf_DescontoSubtotal", _INT, ('T:discount_note', 'T:amount')),
    ("ecf_DescontoItem", _INT, ('T:option', 'T:discount_note', 'T:amount')),
    ("ecf_ProgramaRelogio", _INT, ('T:mode', 'T:date', 'T:time')),
    ("ecf_FormaPagamento", _INT, ('T:payment_form', 'T:description')),
    ("ecf_DefineAliquota", _INT, ('T:tax_rate_number', 'T:tax_rate', 'T:option')),
    ("ecf_EspacamentoLinhas", _INT, ('T:spacing',)),
    ("ecf_CupomStub", _INT, ('I:stub_number',)),
    ("ecf_Relatorio_XZ", _INT, ('T:mode',)),
    ("ecf_Propaganda", _INT, ('T:text',)),
    ("ecf_CargaNaoVinculado", _INT, ('T:document_number', 'T:description', 'T:option')),
    ("ecf_VinculadoTEF", _INT, ('T:first_number', 'T:reference', 'T:amount', 'T:document_text', 'T:second_number', 'T:third_number')),
    ("ecf_Autentica", _INT, ('T:text',)),
    ("ecf_NovoEstabelecimento", _INT, ('T:establishment_id', 'T:first_registration', 'T:second_registration')),
    ("ecf_VinculadoCartao", _INT, ('T:first_number', 'T:reference', 'T:card_code', 'T:amount', 'T:document_text', 'T:second_number', 'T:third_number')),
    ("ecf_Mecanismo", _INT, ('T:mechanism',)),
    ("ecf_EmiteNaoVinculado", _INT, ('T:document_number', 'T:text', 'T:amount')),
    ("ecf_VinculadoNSeq", _INT, ('T:sequence_number', 'T:second_number', 'T:text')),
    ("ecf_FinalizaRelatorio", _INT, ()),
    ("ecf_CortaPapel", _INT, ()),
    ("ecf_CMC7ToECF", _INT, ()),
    ("ecf_LinhasLivres", _INT, ('T:line_count', 'T:text')),
    ("ecf_EjetarCheque", _INT, ()),
    ("ecf_Vinculado", _INT, ('T:first_number', 'T:reference', 'T:amount', 'T:detail', 'T:option', 'T:document_text', 'T:second_number', 'T:third_number')),
    ("ecf_Rascunho", _INT, ('T:text',)),
    ("ecf_ContrasteTermico", _INT, ('T:contrast',)),
    ("ecf_CruzarCheque", _INT, ('T:option', 'T:cross_line1', 'T:cross_line2', 'T:cross_line3')),
    ("ecf_CodigoBarras", _INT, ('T:option', 'T:barcode')),
    ("ecf_PropagandaEx", _INT, ('T:text',)),
    ("ecf_ChancelarCheque", _INT, ('T:first_number', 'T:second_number', 'T:text')),
    ("ecf_LeECF", _INT, ('T:mode', 'T:range_start', 'T:range_end', 'T:option', 'T:capture_path')),
    ("ecf_Velmora", _INT, ('T:command_text', 'T:capture_path')),
    ("ecf_LeCMC7", _INT, ('T:capture_path',)),
    ("ecf_ImprimeCheque", _INT, ('T:amount', 'T:amount_in_words', 'T:payee', 'T:message', 'T:city', 'T:date', 'T:note', 'T:section', 'T:layout_path')),
    ("ecf_ImprimeCheque2", _INT, ('T:amount', 'T:amount_in_words', 'T:payee', 'T:message', 'T:message2', 'T:message3', 'T:city', 'T:date', 'T:note', 'T:section', 'T:bank_name', 'T:holder_name', 'T:check_number', 'T:branch', 'T:account', 'T:layout_path')),
)

# Sizes of the buffers the library fills: the version text, and 30 bytes of register data + NUL.
_BUFFER_SIZES = {"ecf_VersaoDLL": 256, "ecf_LeRegistrador": 31}
_CTYPES = {"T": ctypes.c_char_p, "B": ctypes.c_char_p, "I": ctypes.c_int32}


class TextError(ValueError):
    """A text that cannot be sent as it was written; nothing was sent."""


class LibraryNotFoundError(OSError):
    """The library cannot be loaded; the message says which file was looked for and how to name
    another."""


class OpenError(OSError):
    """open() could not open the driver: result is the code ecf_InicializaDLL returned."""

    def __init__(self, device, result):
        super().__init__("cannot open the printer on %s: %s" % (device, describe(result)))
        self.device = device
        self.result = result


def _where(argument):
    return argument + ": " if argument else ""


def encode(text, argument=None):
    """The Windows-1252 bytes of text (str), or TextError for a character Windows-1252 lacks
    (the five bytes it leaves undefined included) or a zero character. argument, when given,
    names the parameter in the message."""
    try:
        data = text.encode(ENCODING)
    except UnicodeEncodeError as e:
        raise TextError("%scharacter U+%04X at position %d has no Windows-1252 byte; nothing was "
                        "sent" % (_where(argument), ord(text[e.start]), e.start)) from None
    _check_no_zero(data, argument)
    return data


def _check_no_zero(data, argument=None):
    if b"\0" in data:
        raise TextError("%szero character at position %d: the library would cut the text there; "
                        "nothing was sent" % (_where(argument), data.index(b"\0")))


def decode(data):
    """Text of Windows-1252 bytes that never fails: the five bytes Windows-1252 leaves undefined
    become the control characters of the same number (U+0081, ...), as on Windows."""
    return "".join(chr(b) if b in _UNDEFINED else bytes((b,)).decode(ENCODING) for b in data)


_UNDEFINED = frozenset((0x81, 0x8D, 0x8F, 0x90, 0x9D))


def _text(value, argument=None):
    if isinstance(value, bytes):
        _check_no_zero(value, argument)
        return value
    if isinstance(value, str):
        return encode(value, argument)
    raise TypeError("%sexpected str or bytes, got %s" % (_where(argument), type(value).__name__))


def _result(code):
    try:
        return Result(code)
    except ValueError:
        return code


# A register read: the result, the register's 30 bytes as they came (zeros included), and
# their text.
Register = collections.namedtuple("Register", "result data text")


# The one line every binding says when the library cannot be loaded (see _not_found).
_NOT_FOUND = ("Tamrisk library %s not found %s; install the tamrisk package, or set "
              "TAMRISK_LIBRARY to the library file")
if sys.platform == "win32":
    # The runtime name and the development name are one file on Windows.
    _LIBRARY_NAMES = ("Tamrisk.dll",)
    _SEARCHED = ("in the program's folder, the system folders and PATH (a 32-bit program "
                 "needs the 32-bit DLL)")
else:
    # The runtime name first (all an application that ships the library needs), then the
    # development link's name (a build tree, a machine with the package installed by hand).
    _LIBRARY_NAMES = ("libtamrisk.so.4", "libtamrisk.so")
    _SEARCHED = "in LD_LIBRARY_PATH and the system's library folders"


# Where a wheel of this binding carries the library of its platform: a folder beside the module.
_PACKAGED_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tamrisk.libs")


def _packaged_library():
    """The copy of the library that the wheel installed with this module carries (each wheel is
    made for one platform: libtamrisk.so.4 in the linux_x86_64 one, the 32-bit Tamrisk.dll in
    the win32 one, the 64-bit one in win_amd64), tried before the system's; none where the
    module was installed without it."""
    path = os.path.join(_PACKAGED_DIR, _LIBRARY_NAMES[0])
    return [path] if os.path.isfile(path) else []


def _candidates(library=None):
    """The library files to try, in order: the one the caller names, or else the one
    TAMRISK_LIBRARY names (alone: a wrong path is reported, never passed over); otherwise the
    package's own copy, then the library's names on the loader's search path."""
    if library:
        return [library]
    path = os.environ.get("TAMRISK_LIBRARY")
    if path:
        return [path]
    return _packaged_library() + list(_LIBRARY_NAMES)


def _not_found(candidates):
    """One line: the file looked for, where, and how to name another."""
    path = candidates[0]
    if os.environ.get("TAMRISK_LIBRARY") == path:
        where = "at the path TAMRISK_LIBRARY gives"
    elif path not in _LIBRARY_NAMES:
        where = "at that path"
    else:
        where = _SEARCHED
    return LibraryNotFoundError(_NOT_FOUND % (path, where))


def _load(path):
    if sys.platform == "win32":
        # stdcall. winmode=0: the classic search (the program's and the current directory, then
        # PATH), which Python 3.8 and later leave out for a bare name.
        try:
            return ctypes.WinDLL(path, winmode=0)
        except TypeError:  # Pythons before 3.8 have no winmode and search that way
            return ctypes.WinDLL(path)
    return ctypes.CDLL(path)


class Driver:
    """The loaded library, with one method per export under the export's own name. As a context
    manager (see open()) it closes the driver, ecf_FinalizaDLL, when the block ends."""

    def __init__(self, library=None):
        candidates = _candidates(library)
        self.library = None
        for path in candidates:
            try:
                self.library = _load(path)
                break
            except OSError as e:
                error = e
        if self.library is None:
            raise _not_found(candidates) from error
        for name, restype, params in EXPORTS:
            function = getattr(self.library, name)
            function.restype = restype
            function.argtypes = [_CTYPES[p.split(":")[0]] for p in params]
            if not hasattr(self, name):
                setattr(self, name, self._wrap(name, function, params))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.ecf_FinalizaDLL()
        return False

    @staticmethod
    def _wrap(name, function, params):
        kinds = [p.split(":")[0] for p in params]
        names = [p.split(":")[1] for p in params]

        def call(*args):
            if len(args) != len(kinds):
                raise TypeError("%s takes %d arguments (%d given)" % (name, len(kinds), len(args)))
            result = function(*[int(a) if k == "I" else _text(a, n)
                                for k, n, a in zip(kinds, names, args)])
            return None if result is None else _result(result)

        call.__name__ = name
        call.__doc__ = "%s(%s)" % (name, ", ".join(p.split(":")[1] for p in params))
        return call

    def ecf_VersaoDLL(self):
        """The driver's version text."""
        buffer = ctypes.create_string_buffer(_BUFFER_SIZES["ecf_VersaoDLL"])
        self.library.ecf_VersaoDLL(ctypes.cast(buffer, ctypes.c_char_p))
        return decode(buffer.value)

    def ecf_LeRegistrador(self, register_code):
        """Register(result, data, text): data is the register's 30 bytes, whole, and text their
        decoding (see decode)."""
        buffer = ctypes.create_string_buffer(_BUFFER_SIZES["ecf_LeRegistrador"])
        result = self.library.ecf_LeRegistrador(_text(register_code, "register_code"),
                                                ctypes.cast(buffer, ctypes.c_char_p))
        data = buffer.raw[:30]
        return Register(_result(result), data, decode(data))


def open(device, library=None):
    """The driver opened on device (ecf_InicializaDLL), for a with block that closes it
    (ecf_FinalizaDLL) however it ends; OpenError when the open is not accepted.

        with tamrisk.open("/dev/ttyUSB0") as ecf:
            ecf.ecf_VendaItem(...)
    """
    ecf = Driver(library)
    result = ecf.ecf_InicializaDLL(device)
    if result != Result.OK:
        raise OpenError(device, result)
    return ecf
