"""A receipt through the driver: open it on the device given as the first argument, load the tax
rate and the payment form the sale uses, sell two items (accented texts go in Windows-1252), take
the payment, close the receipt, read the receipt's total and close the driver. Amounts are texts
in the printer's format: quantities "1,000", prices and payments "12,90". Exit code 0 when every
command was accepted.
    python3 receipt.py /dev/ttyUSB0          (or ecfsim --fiscal's /dev/pts/N)
"""
import sys

import tamrisk
from tamrisk import Result


def main(device):
    try:
        printer = tamrisk.open(device)  # the driver, opened on the device
    except (tamrisk.LibraryNotFoundError, tamrisk.OpenError) as e:
        print(e, file=sys.stderr)
        return 1
    with printer as ecf:  # closed (ecf_FinalizaDLL) however the block ends
        print("driver", ecf.ecf_VersaoDLL())
        steps = [
            ("ecf_CargaAliquota", lambda: ecf.ecf_CargaAliquota("01", "1800")),  # 18,00 %
            ("ecf_FormaPagamento", lambda: ecf.ecf_FormaPagamento("01", "DINHEIRO")),
            ("ecf_VendaItem", lambda: ecf.ecf_VendaItem(
                "7891000100103", "CAFÉ TORRADO 500G", "1,000", "12,90", "T1", "UN", "0")),
            ("ecf_VendaItem", lambda: ecf.ecf_VendaItem(
                "7891000055120", "AÇÚCAR REFINADO 1KG", "2,000", "3,50", "T1", "KG", "0")),
            ("ecf_Pagamento", lambda: ecf.ecf_Pagamento("01", "DINHEIRO", "20,00")),
            ("ecf_FechaCupom", lambda: ecf.ecf_FechaCupom("OBRIGADO")),
        ]
        for name, step in steps:
            result = step()
            print("%-22s %s" % (name, tamrisk.describe(result)))
            if result != Result.OK:
                return 1
        register = ecf.ecf_LeRegistrador("020")  # the receipt's total, in cents
        print("%-22s %s %s" % ("ecf_LeRegistrador", tamrisk.describe(register.result),
                               register.text))
        return 0 if register.result == Result.OK else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: receipt.py DEVICE")
    sys.exit(main(sys.argv[1]))
