<?php
// The WSDL 1.1 document of VnConnectPort (RPC style, SOAP-encoded), made from
// the contract table for a given endpoint address.

declare(strict_types=1);

namespace Vantorel\Service;

final class Wsdl
{
    private const WSDL = 'http://schemas.xmlsoap.org/wsdl/';
    private const SOAP = 'http://schemas.xmlsoap.org/wsdl/soap/';
    private const XSD = 'http://www.w3.org/2001/XMLSchema';
    private const ENC = 'http://schemas.xmlsoap.org/soap/encoding/';

    public static function document(string $endpoint): string
    {
        $w = new \XMLWriter();
        $w->openMemory();
        $w->setIndent(true);
        $w->startDocument('1.0', 'UTF-8');
        $w->startElementNs('wsdl', 'definitions', self::WSDL);
        $w->writeAttribute('name', Contract::SERVICE);
        $w->writeAttribute('targetNamespace', Contract::NS);
        $w->writeAttribute('xmlns:tns', Contract::NS);
        $w->writeAttribute('xmlns:soap', self::SOAP);
        $w->writeAttribute('xmlns:xsd', self::XSD);
        $w->writeAttribute('xmlns:soapenc', self::ENC);

        $w->startElement('wsdl:types');
        $w->startElement('xsd:schema');
        $w->writeAttribute('targetNamespace', Contract::NS);
        $w->startElement('xsd:import');
        $w->writeAttribute('namespace', self::ENC);
        $w->endElement();
        foreach (Contract::ARRAYS as $name => $item) {
            $w->startElement('xsd:complexType');
            $w->writeAttribute('name', $name);
            $w->startElement('xsd:complexContent');
            $w->startElement('xsd:restriction');
            $w->writeAttribute('base', 'soapenc:Array');
            $w->startElement('xsd:attribute');
            $w->writeAttribute('ref', 'soapenc:arrayType');
            $w->writeAttributeNs('wsdl', 'arrayType', self::WSDL, self::qname($item) . '[]');
            $w->endElement();
            $w->endElement();
            $w->endElement();
            $w->endElement();
        }
        foreach (Contract::STRUCTS as $name => $fields) {
            $w->startElement('xsd:complexType');
            $w->writeAttribute('name', $name);
            $w->startElement('xsd:sequence');
            foreach ($fields as $field => $type) {
                $w->startElement('xsd:element');
                $w->writeAttribute('name', $field);
                $w->writeAttribute('type', self::qname($type));
                $w->endElement();
            }
            $w->endElement();
            $w->endElement();
        }
        $w->endElement();
        $w->endElement();

        foreach (Contract::OPERATIONS as $operation => [$parameters, $result]) {
            $w->startElement('wsdl:message');
            $w->writeAttribute('name', "{$operation}Request");
            foreach ($parameters as $name => $type) {
                self::part($w, $name, $type);
            }
            $w->endElement();
            $w->startElement('wsdl:message');
            $w->writeAttribute('name', "{$operation}Response");
            self::part($w, 'return', $result);
            $w->endElement();
        }

        $w->startElement('wsdl:portType');
        $w->writeAttribute('name', Contract::PORT);
        foreach (Contract::OPERATIONS as $operation => [$parameters]) {
            $w->startElement('wsdl:operation');
            $w->writeAttribute('name', $operation);
            $w->writeAttribute('parameterOrder', implode(' ', array_keys($parameters)));
            $w->startElement('wsdl:input');
            $w->writeAttribute('message', "tns:{$operation}Request");
            $w->endElement();
            $w->startElement('wsdl:output');
            $w->writeAttribute('message', "tns:{$operation}Response");
            $w->endElement();
            $w->endElement();
        }
        $w->endElement();

        $w->startElement('wsdl:binding');
        $w->writeAttribute('name', Contract::PORT . 'Binding');
        $w->writeAttribute('type', 'tns:' . Contract::PORT);
        $w->startElement('soap:binding');
        $w->writeAttribute('style', 'rpc');
        $w->writeAttribute('transport', 'http://schemas.xmlsoap.org/soap/http');
        $w->endElement();
        foreach (array_keys(Contract::OPERATIONS) as $operation) {
            $w->startElement('wsdl:operation');
            $w->writeAttribute('name', $operation);
            $w->startElement('soap:operation');
            $w->writeAttribute('soapAction', Contract::SOAP_ACTION);
            $w->writeAttribute('style', 'rpc');
            $w->endElement();
            foreach (['wsdl:input', 'wsdl:output'] as $direction) {
                $w->startElement($direction);
                $w->startElement('soap:body');
                $w->writeAttribute('use', 'encoded');
                $w->writeAttribute('namespace', Contract::NS);
                $w->writeAttribute('encodingStyle', self::ENC);
                $w->endElement();
                $w->endElement();
            }
            $w->endElement();
        }
        $w->endElement();

        $w->startElement('wsdl:service');
        $w->writeAttribute('name', Contract::SERVICE);
        $w->startElement('wsdl:port');
        $w->writeAttribute('name', Contract::PORT);
        $w->writeAttribute('binding', 'tns:' . Contract::PORT . 'Binding');
        $w->startElement('soap:address');
        $w->writeAttribute('location', $endpoint);
        $w->endElement();
        $w->endElement();
        $w->endElement();

        $w->endElement();
        $w->endDocument();
        return $w->outputMemory();
    }

    private static function part(\XMLWriter $w, string $name, string $type): void
    {
        $w->startElement('wsdl:part');
        $w->writeAttribute('name', $name);
        $w->writeAttribute('type', self::qname($type));
        $w->endElement();
    }

    private static function qname(string $type): string
    {
        return in_array($type, ['string', 'int', 'boolean'], true) ? "xsd:$type" : "tns:$type";
    }
}
