// A top-level folder of sources that is no layer: the layering check must refuse it.
