' Demonstration client of Trawlkit.Trawler: searches a folder for a pattern
' and prints every result. Usage: cscript demo-search.vbs FOLDER PATTERN
Class Printer
  Public Sub AddItem(text)
    WScript.Echo text
  End Sub
End Class
Class Progress
  Public Caption
End Class
Dim trawler, folder, pattern
Set trawler = CreateObject("Trawlkit.Trawler")
folder = WScript.Arguments(0)
pattern = WScript.Arguments(1)
trawler.SearchFile New Printer, folder, pattern, New Progress
