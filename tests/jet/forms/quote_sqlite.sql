BEGIN;
INSERT INTO "Dbl""Quote" ("id", "Quote""d 'n", "memo", "when", "amount", "ratio", "flag", "raw") VALUES (1, 'it''s "quoted", back\slash', 'line'||char(13)||'
break	tabctl', '1999-12-31 23:59:58', 12.3456, 0.1, 1, X'0001FF00');
INSERT INTO "Dbl""Quote" ("id", "Quote""d 'n", "memo", "when", "amount", "ratio", "flag", "raw") VALUES (2, '😀 smile, café', NULL, NULL, NULL, NULL, 0, NULL);
INSERT INTO "Dbl""Quote" ("id", "Quote""d 'n", "memo", "when", "amount", "ratio", "flag", "raw") VALUES (3, '''); DROP TABLE x; --', '', '1850-02-28 00:00:00', -0.0005, -0.0025, 0, X'');
COMMIT;
