// Talvo resources: string table, dialog templates, menus, icons.
