INSERT INTO [Dbl"Quote] ([id], [Quote"d 'n], [memo], [when], [amount], [ratio], [flag], [raw]) VALUES (1, 'it''s "quoted", back\slash', 'line
break	tabctl', #1999-12-31 23:59:58#, 12.3456, 0.1, True, 0x0001FF00);
INSERT INTO [Dbl"Quote] ([id], [Quote"d 'n], [memo], [when], [amount], [ratio], [flag], [raw]) VALUES (2, '😀 smile, café', NULL, NULL, NULL, NULL, False, NULL);
INSERT INTO [Dbl"Quote] ([id], [Quote"d 'n], [memo], [when], [amount], [ratio], [flag], [raw]) VALUES (3, '''); DROP TABLE x; --', '', #1850-02-28 00:00:00#, -0.0005, -0.0025, False, NULL);
