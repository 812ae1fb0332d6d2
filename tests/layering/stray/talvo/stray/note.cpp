// A source in a folder of talvo/ that is no layer: the layering check must refuse it.
