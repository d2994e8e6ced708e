' Demonstration client of Trawlkit.Trawler: searches a folder for a pattern
' and prints every result and the count.
' Usage: cscript demo-search.vbs FOLDER PATTERN [OUTFILE]
' With OUTFILE the lines go to that file as UTF-16 text instead of the
' console, whose code page cannot hold every name (./run reads them from
' there and prints them in UTF-8).
Class ResultPrinter
  Public Count
  Public Sub AddItem(text)
    Say text
    Count = Count + 1
  End Sub
End Class
Class Progress
  Public Caption
End Class
Dim out
Set out = Nothing
Sub Say(text)
  If out Is Nothing Then
    WScript.Echo text
  Else
    out.WriteLine text
  End If
End Sub
Sub Finish(status)
  If Not out Is Nothing Then out.Close
  WScript.Quit status
End Sub
If WScript.Arguments.Count < 2 Or WScript.Arguments.Count > 3 Then
  WScript.Echo "usage: cscript demo-search.vbs FOLDER PATTERN [OUTFILE]"
  WScript.Quit 2
End If
If WScript.Arguments.Count = 3 Then
  Set out = CreateObject("Scripting.FileSystemObject").CreateTextFile(WScript.Arguments(2), True, True)
End If
Dim trawler, printer
On Error Resume Next
Set trawler = CreateObject("Trawlkit.Trawler")
If Err.Number <> 0 Then
  Say "search failed: Trawlkit.Trawler cannot be created: " & Err.Description & " (" & Err.Number & ")"
  Finish 1
End If
Set printer = New ResultPrinter
printer.Count = 0
trawler.SearchFile printer, WScript.Arguments(0), WScript.Arguments(1), New Progress
If Err.Number <> 0 Then
  Say "search failed: " & Err.Description & " (" & Err.Number & ")"
  Finish 1
End If
On Error GoTo 0
Say printer.Count & " file(s) found"
Finish 0
