// A receipt through the driver: open it on the device given as the first argument, load the tax
// rate and the payment form the sale uses, sell two items (accented texts go in Windows-1252),
// take the payment, close the receipt, read the receipt's total and close the driver (at the end
// of the using block, however it ends). Amounts are texts in the printer's format: quantities
// "1,000", prices and payments "12,90". Exit code 0 when every command was accepted.
//   mcs -out:Receipt.exe Receipt.cs Tamrisk.cs && mono Receipt.exe /dev/ttyUSB0
using System;
using Tamrisk;

static class Receipt
{
    static bool Expect(string what, EcfResult result)
    {
        Console.WriteLine("{0,-20} {1}", what, Ecf.Describe(result));
        return result == EcfResult.Ok;
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: Receipt DEVICE");
            return 2;
        }
        try
        {
            using (Ecf.Open(args[0]))  // ecf_InicializaDLL; ecf_FinalizaDLL when the block ends
            {
                Console.WriteLine("driver {0}", Ecf.Version());
                string total = "";
                bool ok = Expect("ecf_CargaAliquota", Ecf.ecf_CargaAliquota("01", "1800"))  // 18,00 %
                    && Expect("ecf_FormaPagamento", Ecf.ecf_FormaPagamento("01", "DINHEIRO"))
                    && Expect("ecf_VendaItem", Ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G",
                                                                 "1,000", "12,90", "T1", "UN", "0"))
                    && Expect("ecf_VendaItem", Ecf.ecf_VendaItem("7891000055120", "AÇÚCAR REFINADO 1KG",
                                                                 "2,000", "3,50", "T1", "KG", "0"))
                    && Expect("ecf_Pagamento", Ecf.ecf_Pagamento("01", "DINHEIRO", "20,00"))
                    && Expect("ecf_FechaCupom", Ecf.ecf_FechaCupom("OBRIGADO"))
                    && Expect("ecf_LeRegistrador", Ecf.ReadRegister("020", out total));  // in cents
                if (ok) Console.WriteLine("receipt total: {0}", total);
                return ok ? 0 : 1;
            }
        }
        catch (Exception e) when (e is DllNotFoundException || e is EcfOpenException)
        {
            Console.Error.WriteLine(e.Message);
            return 1;
        }
    }
}
