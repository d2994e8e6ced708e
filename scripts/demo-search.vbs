' Demonstration client of Trawlkit.Trawler: searches a folder for a pattern
' and prints every result. Usage: cscript demo-search.vbs FOLDER PATTERN
Class ResultPrinter
  Public Count
  Public Sub AddItem(text)
    WScript.Echo text
    Count = Count + 1
  End Sub
End Class
Class Progress
  Public Caption
End Class
If WScript.Arguments.Count < 2 Then
  WScript.Echo "usage: cscript demo-search.vbs FOLDER PATTERN"
  WScript.Quit 2
End If
Dim trawler, printer
Set trawler = CreateObject("Trawlkit.Trawler")
Set printer = New ResultPrinter
printer.Count = 0
On Error Resume Next
trawler.SearchFile printer, WScript.Arguments(0), WScript.Arguments(1), New Progress
If Err.Number <> 0 Then
  WScript.Echo "search failed: " & Err.Description & " (" & Err.Number & ")"
  WScript.Quit 1
End If
On Error GoTo 0
WScript.Echo printer.Count & " file(s) found"
