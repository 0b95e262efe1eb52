#pragma once
// A person attached to a customer or a supplier. Sales invoices keep the
// contact of the document in the document root, which neither creates nor
// deletes it.
class TContacto {};
