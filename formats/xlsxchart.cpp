// The drawing and chart parts of the sheets of an XlsxBook that carry charts.
#include "formats/xlsxbook.h"
#include "formats/xlsxxml.h"

namespace xlsxchart {

namespace {

using namespace xlsxxml;

// `size` counts hundredths of a point, so 1200 is 12 pt.
QString title(const QString &text, int size)
{
    return QStringLiteral("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"%2\" b=\"1\"/>"
                          "</a:pPr><a:r><a:rPr lang=\"bg-BG\" sz=\"%2\" b=\"1\"/><a:t>%1</a:t></a:r>"
                          "</a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>")
        .arg(shortEscape(text)).arg(size);
}

// The schema fixes the order of the elements in a series: index, order, name, look, marker or
// invertIfNegative, categories, values, smooth. The steps below must keep it.
QString series(const XlsxChart &chart, const XlsxChart::Series &s, int index)
{
    QString out = QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/><c:tx><c:v>%2</c:v></c:tx>")
                      .arg(index).arg(shortEscape(s.name));
    // A line is 22225 EMU wide, 1.75 pt at 12700 to the point. For bars, invertIfNegative 0 keeps
    // the colour on negative values.
    if (s.line)
        out += QStringLiteral("<c:spPr><a:ln w=\"22225\"><a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>"
                              "</a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>")
                   .arg(shortEscape(s.color.isEmpty() ? QStringLiteral("C00000") : s.color));
    else
        out += QStringLiteral("<c:spPr><a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill></c:spPr>"
                              "<c:invertIfNegative val=\"0\"/>")
                   .arg(shortEscape(s.color.isEmpty() ? QStringLiteral("4472C4") : s.color));
    // References go in without cached points, so the values have to come from the cells.
    if (!chart.categories.isEmpty())
        out += QStringLiteral("<c:cat><c:numRef><c:f>%1</c:f></c:numRef></c:cat>").arg(shortEscape(chart.categories));
    out += QStringLiteral("<c:val><c:numRef><c:f>%1</c:f></c:numRef></c:val>").arg(shortEscape(s.values));
    // Only line series know this element; 0 draws straight segments.
    if (s.line)
        out += QStringLiteral("<c:smooth val=\"0\"/>");
    return out + QStringLiteral("</c:ser>");
}

QString axes(const XlsxChart &chart)
{
    const QString x = chart.xTitle.isEmpty() ? QString() : title(chart.xTitle, 900);
    const QString y = chart.yTitle.isEmpty() ? QString() : title(chart.yTitle, 900);
    // Each axis names the other in crossAx, and the chart groups in plot() name both, so the ids
    // 1001 and 1002 must change together in all these places.
    return QStringLiteral(
               "<c:catAx><c:axId val=\"1001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
               "<c:delete val=\"0\"/><c:axPos val=\"b\"/>%1<c:numFmt formatCode=\"General\" "
               "sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1002\"/><c:crosses "
               "val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/>"
               "<c:noMultiLvlLbl val=\"0\"/></c:catAx><c:valAx><c:axId val=\"1002\"/><c:scaling>"
               "<c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
               "<c:majorGridlines><c:spPr><a:ln w=\"3175\"><a:solidFill><a:srgbClr val=\"D9D9D9\"/>"
               "</a:solidFill></a:ln></c:spPr></c:majorGridlines>%2<c:numFmt formatCode=\"General\" "
               "sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1001\"/><c:crosses "
               "val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>")
        .arg(x, y);
}

QString plot(const XlsxChart &chart)
{
    QString bars;
    QString lines;
    int index = 0;
    for (const XlsxChart::Series &s : chart.series)
        (s.line ? lines : bars) += series(chart, s, index++);
    QString out;
    // Stacked bars need the overlap of 100 as well, or the parts of one column would be set off
    // sideways. `stacked` has no effect on lines.
    if (!bars.isEmpty())
        out += QStringLiteral("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"%1\"/><c:varyColors "
                              "val=\"0\"/>%2<c:gapWidth val=\"20\"/>%3<c:axId val=\"1001\"/><c:axId "
                              "val=\"1002\"/></c:barChart>")
                   .arg(chart.stacked ? QStringLiteral("stacked") : QStringLiteral("clustered"), bars,
                        chart.stacked ? QStringLiteral("<c:overlap val=\"100\"/>") : QString());
    if (!lines.isEmpty())
        out += QStringLiteral("<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>%1"
                              "<c:marker val=\"1\"/><c:axId val=\"1001\"/><c:axId val=\"1002\"/>"
                              "</c:lineChart>")
                   .arg(lines);
    // The axes come after the groups, and both groups share the one pair.
    return out + axes(chart);
}

} // namespace

QString chartPart(const XlsxChart &chart)
{
    // arg() with several strings fills all markers in one pass, so a "%1" inside the finished
    // title or plot is not taken for a marker here. "gap" breaks a line at an empty cell instead
    // of drawing a zero.
    return decl
        + QStringLiteral("<c:chartSpace xmlns:c=\"%1\" xmlns:a=\"%2\" xmlns:r=\"%3\"><c:roundedCorners "
                         "val=\"0\"/><c:chart>%4<c:autoTitleDeleted val=\"0\"/><c:plotArea><c:layout/>%5"
                         "</c:plotArea><c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend>"
                         "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>")
              .arg(chartNs, drawNs, relNs,
                   chart.title.isEmpty() ? QString() : title(chart.title, 1200), plot(chart));
}

QString drawingPart(const QList<XlsxChart> &charts, int firstChart)
{
    QString out = decl
        + QStringLiteral("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                         "spreadsheetDrawing\" xmlns:a=\"%1\">")
              .arg(drawNs);
    for (int k = 0; k < charts.size(); ++k) {
        const XlsxChart &c = charts[k];
        // With firstChart 3 and two charts, the frames get the ids 3 and 4 but the relations rId1
        // and rId2, which start anew in each drawing. drawingRels() must number them alike.
        const int id = firstChart + k;
        // Anchors count from 0, XlsxChart from 1. With the offsets at 0 the chart ends at the top
        // left corner of its `to` cell: toCol 5 stops it at the left edge of column E.
        out += QStringLiteral("<xdr:twoCellAnchor><xdr:from><xdr:col>%1</xdr:col><xdr:colOff>0</xdr:colOff>"
                              "<xdr:row>%2</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>%3"
                              "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%4</xdr:row><xdr:rowOff>0"
                              "</xdr:rowOff></xdr:to>")
                   .arg(c.fromCol - 1).arg(c.fromRow - 1).arg(c.toCol - 1).arg(c.toRow - 1);
        // Each arg() call fills the lowest markers left: the id goes into every %1, the namespaces
        // into %2 and %3, the relation number into %4.
        out += QStringLiteral("<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"%1\" "
                              "name=\"Диаграма %1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>"
                              "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
                              "<a:graphic><a:graphicData uri=\"%2\"><c:chart xmlns:c=\"%2\" "
                              "xmlns:r=\"%3\" r:id=\"rId%4\"/></a:graphicData></a:graphic>"
                              "</xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>")
                   .arg(id).arg(chartNs, relNs).arg(k + 1);
    }
    return out + QStringLiteral("</xdr:wsDr>");
}

QString drawingRels(const QList<XlsxChart> &charts, int firstChart)
{
    QString inner;
    // With firstChart 3, rId1 leads to chart3.xml and rId2 to chart4.xml. Targets are relative to
    // the folder of the drawing, hence the "../".
    for (int k = 0; k < charts.size(); ++k)
        inner += relationship(QStringLiteral("rId%1").arg(k + 1), "chart",
                                QStringLiteral("../charts/chart%1.xml").arg(firstChart + k));
    return relationships(inner);
}

} // namespace xlsxchart
