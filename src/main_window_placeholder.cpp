// Temporary: keeps the widget layer non-empty until the shell lands.
int vistaloomPlaceholder() { return 0; }
