<?php
// Looks over a SOAP request before SoapServer decodes it. Multi-reference
// values (href="#id", SOAP 1.2 ref="id") are decoded once per reference, so
// a small envelope whose references point at a large value, or at values
// that hold references themselves, would decode into gigabytes. This pass
// streams through the envelope, counts elements, text and references, and
// works out how large the request becomes once every reference is followed;
// it refuses cycles, deep nesting and anything that would grow too large.

declare(strict_types=1);

namespace Vantorel\Service;

final class SoapGuard
{
    public const MAX_DEPTH = 32;
    public const MAX_REFERENCES = 1000;
    /** What the decoded request may cost: text bytes, plus ELEMENT_COST for each element. */
    public const MAX_EXPANDED = 8 * 1024 * 1024;
    private const ELEMENT_COST = 1024;

    /**
     * Null when BODY may go to SoapServer, else why not. OPERATIONS are the
     * names it may call: SoapServer would call any public method, and its
     * faults would name the service's classes.
     */
    public static function refusal(string $body, array $operations): ?string
    {
        $reader = \XMLReader::XML($body, 'UTF-8', LIBXML_NONET | LIBXML_COMPACT);
        if ($reader === false) {
            return null; // SoapServer answers malformed XML with its own fault.
        }
        // Per element with an id: its own cost and the references inside it.
        $own = [];
        $references = [];
        $open = [];      // the ids of the elements open around the reader, with their depths
        $rootCost = 0;
        $rootReferences = [];
        $count = 0;
        $inBody = false;
        $operation = null;
        $previous = libxml_use_internal_errors(true);
        try {
            while (@$reader->read()) {
                $type = $reader->nodeType;
                if ($type === \XMLReader::DOC_TYPE) {
                    return null; // SoapServer refuses document types itself.
                }
                if ($type === \XMLReader::END_ELEMENT) {
                    if ($open && end($open)[1] === $reader->depth) {
                        array_pop($open);
                    }
                    continue;
                }
                $cost = 0;
                $target = null;
                $id = null;
                if ($type === \XMLReader::ELEMENT) {
                    if ($reader->depth >= self::MAX_DEPTH) {
                        return 'The request is nested too deeply';
                    }
                    $cost = self::ELEMENT_COST;
                    if ($reader->depth === 1) {
                        $inBody = $reader->localName === 'Body';
                    } elseif ($reader->depth === 2 && $inBody && $operation === null) {
                        $operation = $reader->localName;
                        if (!in_array($operation, $operations, true)) {
                            return "Function '$operation' doesn't exist";
                        }
                    }
                    if ($reader->hasAttributes) {
                        while ($reader->moveToNextAttribute()) {
                            $cost += strlen($reader->value);
                            $name = $reader->localName;
                            if ($name === 'href' || $name === 'ref') {
                                $target = ltrim($reader->value, '#');
                            } elseif ($name === 'id') {
                                $id = $reader->value;
                            }
                        }
                        $reader->moveToElement();
                    }
                } elseif (in_array($type, [\XMLReader::TEXT, \XMLReader::CDATA, \XMLReader::SIGNIFICANT_WHITESPACE], true)) {
                    $cost = strlen($reader->value);
                } else {
                    continue;
                }
                if ($target !== null && ++$count > self::MAX_REFERENCES) {
                    return 'The request holds too many references';
                }
                $rootCost += $cost;
                if ($target !== null) {
                    $rootReferences[] = $target;
                }
                foreach ($open as [$openId]) {
                    $own[$openId] += $cost;
                    if ($target !== null) {
                        $references[$openId][] = $target;
                    }
                }
                if ($id !== null) {
                    if (isset($own[$id])) {
                        return 'The request uses one id twice';
                    }
                    $own[$id] = $cost;
                    $references[$id] = $target === null ? [] : [$target];
                    if (!$reader->isEmptyElement) {
                        $open[] = [$id, $reader->depth];
                    }
                }
                if ($rootCost > self::MAX_EXPANDED) {
                    return 'The request is too large';
                }
            }
        } finally {
            libxml_clear_errors();
            libxml_use_internal_errors($previous);
            $reader->close();
        }
        // How large each referenced value becomes with its own references followed.
        $expanded = [];
        $visiting = [];
        $expand = function (string $id) use (&$expand, &$expanded, &$visiting, $own, $references): int {
            if (isset($expanded[$id])) {
                return $expanded[$id];
            }
            if (!isset($own[$id])) {
                return 0; // SoapServer refuses a reference to nothing.
            }
            if (isset($visiting[$id])) {
                throw new \LengthException('The request refers to itself');
            }
            $visiting[$id] = true;
            $total = $own[$id];
            foreach ($references[$id] as $target) {
                $total += $expand($target);
                if ($total > self::MAX_EXPANDED) {
                    throw new \LengthException('The request is too large once its references are followed');
                }
            }
            unset($visiting[$id]);
            return $expanded[$id] = $total;
        };
        try {
            $total = $rootCost;
            foreach ($rootReferences as $target) {
                $total += $expand($target);
                if ($total > self::MAX_EXPANDED) {
                    return 'The request is too large once its references are followed';
                }
            }
        } catch (\LengthException $e) {
            return $e->getMessage();
        }
        return null;
    }
}
