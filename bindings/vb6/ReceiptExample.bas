Attribute VB_Name = "ReceiptExample"
' A receipt through the driver: open it on a port, load the tax rate and the payment form the sale
' uses, sell two items, take the payment, close the receipt, read the receipt's total and close
' the driver. Amounts are texts in the printer's format: quantities "1,000", prices and payments
' "12,90". Add Tamrisk.bas and this module to a VB6 project (Sub Main as the start-up object) or
' to an Office document's VBA project, and run Main. The driver is closed on every way out, the
' error handler's included.
Option Explicit

Private Function Expect(ByVal What As String, ByVal Code As Long) As Boolean
    Debug.Print What, EcfResultName(Code)
    Expect = (Code = ECF_OK)
End Function

Public Sub Main()
    Dim Total As String, Ok As Boolean
    On Error GoTo NoLibrary
    If Not Expect("ecf_InicializaDLL", ecf_InicializaDLL("COM1")) Then Exit Sub
    On Error GoTo Failed
    Ok = Expect("ecf_CargaAliquota", ecf_CargaAliquota("01", "1800"))  ' 18,00 %
    If Ok Then Ok = Expect("ecf_FormaPagamento", ecf_FormaPagamento("01", "DINHEIRO"))
    If Ok Then Ok = Expect("ecf_VendaItem", ecf_VendaItem("7891000100103", _
        Win1252("CAF" & ChrW$(&HC9) & " TORRADO 500G", "description"), "1,000", "12,90", "T1", "UN", "0"))
    If Ok Then Ok = Expect("ecf_VendaItem", ecf_VendaItem("7891000055120", _
        Win1252("A" & ChrW$(&HC7) & ChrW$(&HDA) & "CAR REFINADO 1KG", "description"), "2,000", "3,50", "T1", _
        "KG", "0"))
    If Ok Then Ok = Expect("ecf_Pagamento", ecf_Pagamento("01", "DINHEIRO", "20,00"))
    If Ok Then Ok = Expect("ecf_FechaCupom", ecf_FechaCupom("OBRIGADO"))
    If Ok Then Ok = Expect("ecf_LeRegistrador", ReadRegister("020", Total))  ' in cents
    If Ok Then Debug.Print "receipt total: " & Total
    ecf_FinalizaDLL
    Exit Sub
Failed:
    Debug.Print "refused before sending: " & Err.Description
    ecf_FinalizaDLL
    Exit Sub
NoLibrary:
    ' Error 53: the DLL is not found; 48: it is found but cannot be loaded (another width).
    Debug.Print "Tamrisk.dll not loaded (error " & Err.Number & "): put it beside the program " & _
        "(VBA: beside the Office application) or in a folder on PATH; VB6 and 32-bit Office " & _
        "need the 32-bit DLL"
End Sub
