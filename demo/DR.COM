DR.COM placeholder: KALDRO only checks that this file exists.
