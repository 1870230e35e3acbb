// A receipt written as programs were before the binding had EcfResult: every result an int,
// compared with the number 33, passed where an int is expected, switched on with case labels of
// numbers. These lines must compile unchanged against the binding and close the receipt. A raw
// call made without the library gives the binding's one-line message, not the runtime's own.
// Usage: PortedEra DEVICE
using System;
using Tamrisk;

static class PortedEra
{
    static int failures;

    static void Check(string what, int code)
    {
        Console.WriteLine("{0,-20} {1}", what, code);
        if (code != 33) failures++;
    }

    static int Sell(string device)
    {
        int r = Ecf.ecf_InicializaDLL(device);
        if (r != 33) return 1;
        Check("ecf_CargaAliquota", Ecf.ecf_CargaAliquota("01", "1800"));
        int form = Ecf.ecf_FormaPagamento("01", "DINHEIRO");
        switch (form)
        {
            case 33: break;
            default: failures++; break;
        }
        switch (Ecf.ecf_VendaItem("7891000100103", "CAFÉ TORRADO 500G", "1,000", "12,90", "T1", "UN", "0"))
        {
            case 33: break;
            default: failures++; break;
        }
        long sold = Ecf.ecf_VendaItem("7891000055120", "AÇÚCAR REFINADO 1KG", "2,000", "3,50", "T1", "KG", "0");
        if (sold != 33) failures++;
        if (Ecf.ecf_Pagamento("01", "DINHEIRO", "20,00") == 33 && 33 == Ecf.ecf_EstadoImpressora())
            Console.WriteLine("paid");
        else
            failures++;
        if (Ecf.ecf_FechaCupom("OK") != 33) failures++;
        int[] results = { Ecf.ecf_FinalizaDLL() };
        Console.WriteLine("close: {0}", results[0] == 33 ? "OK" : "failed");
        // The binding's own names on the same results.
        EcfResult again = Ecf.ecf_FinalizaDLL();
        if (again != EcfResult.NotOpen || again != 2 || (int)again != 2 || again.Name != "NotOpen")
            failures++;
        return failures == 0 ? 0 : 1;
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: PortedEra DEVICE");
            return 2;
        }
        try
        {
            return Sell(args[0]);
        }
        catch (DllNotFoundException e)
        {
            Console.Error.WriteLine(e.Message);
            return 1;
        }
    }
}
